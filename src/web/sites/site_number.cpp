#include "web/sites/site_number.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/number.h"

namespace vestra::web::sites {

std::optional<std::string> site_number(const base::Variant& ifid) {
    // Site numbers are 32-bit unsigned in IIS.
    constexpr int64_t kLargest = 4294967295;
    int64_t n = 0;
    if (ifid.is<std::string>()) {
        const std::string& text = ifid.get<std::string>();
        if (text.empty() || text.size() > 10 ||
            !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        n = std::stoll(text);
    } else if (ifid.is<int16_t>() || ifid.is<int32_t>() || ifid.is<double>()) {
        const auto whole = base::whole_number_of(ifid);
        if (!whole) return std::nullopt;
        n = *whole;
    } else {
        return std::nullopt;
    }
    if (n < 1 || n > kLargest) return std::nullopt;
    return std::to_string(n);
}

std::string site_path(const std::string& number) { return "IIS://127.0.0.1/W3SVC/" + number; }

}  // namespace vestra::web::sites
