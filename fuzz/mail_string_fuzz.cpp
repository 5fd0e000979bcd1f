// The string expressions of the mail scripts: whatever the value, the expression
// stays on its line and inside the script block, and reading it back gives the value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "admin/mail/string_expression.h"
#include "base/codepage.h"
#include "tests/support/vbscript_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Values arrive as UTF-8 text; this keeps only valid sequences.
    const std::string value = vestra::base::from_ansi(input, 65001);
    for (int code_page : {936, 1252, 65001}) {
        vestra::admin::mail::string_expression(input, code_page);  // not UTF-8 at all: must not crash
        const std::string expression = vestra::admin::mail::string_expression(value, code_page);
        if (expression.find_first_of(std::string_view("\r\n%\0", 4)) != std::string::npos) std::abort();
        const std::string written = vestra::base::to_ansi(expression, code_page);
        const auto read = vestra::testing::decode_string_expression(written, code_page);
        if (!read || read->length != written.size() || read->value != value) std::abort();
    }
    return 0;
}
