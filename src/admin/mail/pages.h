#pragma once
// The texts of the four mail scripts, line by line.
#include <map>
#include <string>
#include <string_view>

namespace vestra::admin::mail {

enum class Page { addmailuser, delmailuser, edituser, editdomain };

// What stands for each {name} of a page: string expressions, or the plain number
// of {size}. A line that names a value not given is left out.
using PageValues = std::map<std::string_view, std::string>;

// The lines joined by CR LF. The last line "%>" has no line end after it: a web
// server sends what follows "%>" as part of the answer, which must be exactly "1".
std::string page_text(Page page, const PageValues& values);

}  // namespace vestra::admin::mail
