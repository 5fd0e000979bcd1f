#pragma once
// Pieces shared by the three stores: their files split into CR LF lines, and the
// values they hold. Store files are handled as bytes in the machine's ANSI code
// page; markers and names are ASCII, which no double-byte character contains
// as a lead byte, so lines and line starts compare bytewise.
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"

namespace vestra::accounts::ftp_stores {

inline constexpr std::string_view crlf = "\r\n";

// Walks the lines of a file, split at CR LF, without copying them. The empty
// piece after the final CR LF is not a line.
class LineCursor {
public:
    explicit LineCursor(std::string_view file) : file_(file) {}
    // The next line; false after the last one.
    bool next(std::string_view& line);
    // Moves past the lines before the next one that starts with "[" and gives
    // them as one piece of the file, their CR LFs included (the file's last
    // line may lack its own).
    std::string_view skip_plain_lines();

private:
    std::string_view file_;
    size_t at_ = 0;
};

// All lines of a file, as LineCursor gives them.
std::vector<std::string_view> split_lines(std::string_view file);
// `line` and CR LF appended to `out`.
void add_line(std::string& out, std::string_view line);

// `spacenum` MB in bytes, as plain decimal digits (rounded to a whole byte).
// Raises a type mismatch when it is not a number, an overflow when too large.
std::string space_in_bytes(const base::Variant& spacenum);
// The account's home folder below the base folder.
std::string home_folder(std::string_view path, std::string_view ftpuser);

}  // namespace vestra::accounts::ftp_stores
