#pragma once
// The little syntax that object paths and WQL share: names without regard to
// case, literals ('text' or "text" with \\ and \' escapes, numbers, TRUE, FALSE).
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"

namespace vestra::platform::wmi::syntax {

bool same_name(std::string_view a, std::string_view b);
// Compares two values as WQL does: texts without regard to case, numbers and
// booleans by value.
bool same_value(const base::Variant& a, const base::Variant& b);
// The literal form of a value, quoted and escaped where it is a text.
std::string literal(const base::Variant& value);

// Reads tokens from a text; every read skips blanks first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end();
    // A name: letters, digits and "_".
    std::optional<std::string> name();
    // Takes `word` (a keyword, any case) when it comes next as a whole word.
    bool keyword(std::string_view word);
    // Takes `symbol` when it comes next.
    bool symbol(std::string_view symbol);
    // A literal; nullopt when none comes next. Raises `error` on a bad escape or
    // an unclosed quote.
    std::optional<base::Variant> literal(int error);
    // The text up to the "}" that closes a "{" already taken (quotes respected).
    std::optional<std::string> braced();

private:
    void skip_blanks();
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace vestra::platform::wmi::syntax
