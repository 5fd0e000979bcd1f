#pragma once
// The MD5 text of a text: its bytes in the machine's ANSI code page, digested on
// the object's work area.
#include <string>
#include <string_view>

#include "frame/md5/md5.h"

namespace vestra::frame::md5 {

std::string md5_string_calc(Md5& md5, std::string_view text, int code_page);

}  // namespace vestra::frame::md5
