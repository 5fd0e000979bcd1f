#include "web/sites/site_number.h"

#include <cstdint>

#include "base/number.h"

namespace vestra::web::sites {

std::optional<std::string> site_number(const base::Variant& ifid) {
    // Site numbers are 32-bit unsigned in IIS.
    const auto n = base::digits_number_in(ifid, 1, 4294967295);
    if (!n) return std::nullopt;
    return std::to_string(*n);
}

std::string site_path(const std::string& number) { return "IIS://127.0.0.1/W3SVC/" + number; }

}  // namespace vestra::web::sites
