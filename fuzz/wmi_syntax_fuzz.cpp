// WMI object paths and the WQL token reader, fed from monikers and queries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace wmi = vestra::platform::wmi;

namespace {

void object_path(std::string_view input) {
    wmi::ObjectPath path;
    try {
        path = wmi::ObjectPath::parse(input);
    } catch (const vestra::base::Error&) {
        return;
    }
    // The text form must read back as the same path.
    const auto again = wmi::ObjectPath::parse(path.text());
    if (again.class_name != path.class_name || again.keys.size() != path.keys.size()) std::abort();
    for (size_t i = 0; i < path.keys.size(); ++i)
        if (again.keys[i].first != path.keys[i].first ||
            !wmi::syntax::same_value(again.keys[i].second, path.keys[i].second))
            std::abort();
}

// Every kind of read in turn, as a query parser would try them.
void tokens(std::string_view input) {
    wmi::syntax::Reader in(input);
    try {
        for (size_t guard = 0; guard <= input.size() + 1 && !in.at_end(); ++guard) {
            if (in.name() || in.literal(1) || in.symbol("=") || (in.symbol("{") && in.braced()) || in.keyword("where"))
                continue;
            // Nothing known comes next: step over one character.
            in.symbol(std::string_view(input.data() + guard % input.size(), 1));
        }
    } catch (const vestra::base::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    object_path(input);
    tokens(input);
    return 0;
}
