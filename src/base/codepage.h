#pragma once
// The machine's ANSI code page at the boundaries: files, URLs, command lines,
// MD5 input and process output are bytes in it; inside, text is UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace vestra::base {

inline constexpr int kDefaultCodePage = 936;

// UTF-8 -> ANSI bytes; a character the code page lacks becomes "?".
std::string to_ansi(std::string_view utf8, int code_page = kDefaultCodePage);
// The same, or nullopt when the code page lacks a character of the text.
std::optional<std::string> to_ansi_exact(std::string_view utf8, int code_page);
// The code page's name for iconv and libraries built on it ("CP936", "UTF-8").
std::string code_page_charset(int code_page);
// ANSI bytes -> UTF-8; a byte sequence that is not valid in the code page becomes "?".
std::string from_ansi(std::string_view bytes, int code_page = kDefaultCodePage);

}  // namespace vestra::base
