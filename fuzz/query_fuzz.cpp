// The receiving page's query: any bytes a client sends after "?".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/vestra_page/query.h"

using namespace vestra::tools::page;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = percent_decode(input);
    if (decoded.size() > input.size()) std::abort();
    if (input.find('%') == std::string_view::npos && decoded != input) std::abort();

    const std::string value = raw_vestrahost(input);
    if (!value.empty() && !input.ends_with(value)) std::abort();

    const auto fields = split_fields(decoded);
    if (fields.empty()) std::abort();
    std::string joined = fields.front();
    for (size_t i = 1; i < fields.size(); ++i) joined += "_" + fields[i];
    if (joined != decoded) std::abort();
    return 0;
}
