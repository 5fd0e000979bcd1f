#pragma once
// The tool's text boxes hold one line, as Windows text boxes do: a pasted text
// ends at its first line break, and what came before the break is kept. A line
// break in the master address would otherwise be hashed with it and lock the
// master out behind a success message.
#include <cstddef>
#include <string>
#include <string_view>

namespace vestra::setup {

// The text up to its first CR or LF.
std::string first_line(std::string_view text);

struct KeptEdit {
    std::string text;
    size_t cursor;  // bytes of `text` before the end of what the edit kept
};
// What a one-line box holds after an edit (a paste, a drop) turned `before`
// into `after`: the inserted text up to its first line break, between the
// unchanged text around it. Whole UTF-8 characters only.
KeptEdit single_line_edit(std::string_view before, std::string_view after);

}  // namespace vestra::setup
