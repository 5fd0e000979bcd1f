// The receiving page's query: any bytes a client sends after "?".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/forward.h"
#include "tools/vestra_page/query.h"

using namespace vestra::tools::page;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = percent_decode(input);
    if (decoded.size() > input.size()) std::abort();
    if (input.find('%') == std::string_view::npos && decoded != input) std::abort();

    const std::string value = raw_vestrahost(input);
    if (!value.empty() && !input.ends_with(value)) std::abort();

    // One field for each "_" of the raw value and one more, each decoded alone.
    const auto fields = decoded_fields(input);
    size_t at = 0;
    for (const std::string& field : fields) {
        if (at > input.size()) std::abort();
        const size_t end = std::min(input.find('_', at), input.size());
        if (field != percent_decode(input.substr(at, end - at))) std::abort();
        at = end + 1;
    }
    if (at != input.size() + 1) std::abort();

    // Whatever bytes the master puts in its fields (here the input's lines), the
    // page gets them back whole and in order.
    std::string raw;
    size_t lines = 0;
    for (size_t from = 0;; ++lines) {
        const size_t end = std::min(input.find('\n', from), input.size());
        raw += (lines ? "_" : "") + vestra::frame::escaped_field(input.substr(from, end - from));
        if (end == input.size()) break;
        from = end + 1;
    }
    const auto back = decoded_fields(raw);
    if (back.size() != lines + 1) std::abort();
    std::string joined = back.front();
    for (size_t i = 1; i < back.size(); ++i) joined += "\n" + back[i];
    if (joined != input) std::abort();
    return 0;
}
