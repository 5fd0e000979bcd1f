/*
 * Reports a fatal error through the desktop and quits, and counts UTF-8 characters.
 */
#include "setup/desktop.h"

namespace vestra::setup {

void end_with_error(Desktop& desktop, const base::Error& error) {
    desktop.message("错误号: " + std::to_string(error.number()) + "\n" + error.description(), Icon::critical);
    desktop.quit();
}

size_t character_count(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace vestra::setup
