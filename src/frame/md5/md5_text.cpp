/*
 * Digests a text as its bytes in the given ANSI code page, on the caller's work area.
 */
#include "frame/md5/md5_text.h"

#include "base/codepage.h"

namespace vestra::frame::md5 {

std::string md5_string_calc(Md5& md5, std::string_view text, int code_page) {
    return digest(md5, base::to_ansi(text, code_page));
}

}  // namespace vestra::frame::md5
