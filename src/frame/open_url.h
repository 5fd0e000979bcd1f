#pragma once
// OpenURL: the body of an HTTP GET decoded from the ANSI code page; the empty
// text when the session or the request fails.
#include <string>
#include <string_view>

namespace vestra::frame {

std::string open_url(std::string_view url, int code_page);

}  // namespace vestra::frame
