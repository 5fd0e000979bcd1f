#pragma once
// Values in a generated VBScript page: every value stands as a string expression
// that no value can end early, neither the literal, nor the line, nor the script
// block ("%>").
#include <string>
#include <string_view>

namespace vestra::admin::mail {

// The value between double quotes, each double quote doubled; CR, LF, "%" and NUL
// as Chr(n) outside the quotes, and a character the ANSI code page cannot hold as
// ChrW(n) (UTF-16 units, so a character beyond them takes two), all joined by "&".
// A value without such characters is just the value in quotes. UTF-8 in and out;
// the script it goes into is written in `code_page`. Bytes that are not UTF-8
// stand as ChrW(65533).
std::string string_expression(std::string_view value, int code_page);

}  // namespace vestra::admin::mail
