/*
 * Gives the Windows-style description of a listed item: a fixed text for folders and, for files, a
 * lookup of the lower-cased extension in a fixed table, falling back to the extension in capitals.
 */
#include "platform/fs/item_types.h"

#include <cctype>
#include <map>

namespace vestra::platform::fs {
namespace {

// Extensions (lower case) and their descriptions.
const std::map<std::string, std::string, std::less<>>& file_types() {
    static const std::map<std::string, std::string, std::less<>> types = {
        {"asp", "Active Server Page"},
        {"aspx", "ASP.NET Server Page"},
        {"bat", "Windows 批处理文件"},
        {"bmp", "BMP 图像"},
        {"css", "层叠样式表文档"},
        {"dll", "应用程序扩展"},
        {"exe", "应用程序"},
        {"gif", "GIF 图像"},
        {"htm", "HTML 文档"},
        {"html", "HTML 文档"},
        {"ico", "图标"},
        {"inc", "INC 文件"},
        {"ini", "配置设置"},
        {"jpeg", "JPEG 图像"},
        {"jpg", "JPEG 图像"},
        {"js", "JScript Script 文件"},
        {"log", "文本文档"},
        {"png", "PNG 图像"},
        {"txt", "文本文档"},
        {"xml", "XML 文档"},
        {"zip", "压缩(zipped)文件夹"},
    };
    return types;
}

}  // namespace

std::string folder_type_text() { return "文件夹"; }

std::string file_type_text(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Only the text after the last dot counts: "a.tar.GZ" looks up "gz", while "notes" and
    // "notes." have no extension.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return "文件";
    std::string extension(name.substr(dot + 1));
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "Report.TXT" finds "txt". An unknown "read.me" falls through and gives "ME 文件".
    if (const auto it = file_types().find(lower); it != file_types().end()) return it->second;
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension + " 文件";
}

}  // namespace vestra::platform::fs
