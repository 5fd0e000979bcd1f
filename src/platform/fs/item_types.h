#pragma once
// The descriptions a Chinese-language Windows server gives the kinds of items
// in its listings: the folder description, or a file's by its extension.
#include <string>
#include <string_view>

namespace vestra::platform::fs {

std::string folder_type_text();
// By the name's extension, any case; an unknown extension gives the extension in
// capitals followed by " 文件", a name without one "文件".
std::string file_type_text(std::string_view name);

}  // namespace vestra::platform::fs
