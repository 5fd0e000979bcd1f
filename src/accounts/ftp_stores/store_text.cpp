/*
 * Provides line handling for the store files, where only CR LF ends a line. LineCursor walks a
 * view in order with next, and skip_plain_lines jumps over a run of lines that start no section.
 * Both advance the same position, so calls can be mixed freely. The file also holds helpers that
 * add CR LF lines, turn a space in MB into bytes and build a home folder path.
 */
#include "accounts/ftp_stores/store_text.h"

#include <cmath>

#include "base/error.h"
#include "base/number.h"

namespace vestra::accounts::ftp_stores {

bool LineCursor::next(std::string_view& line) {
    if (at_ >= file_.size()) return false;
    // A CR alone does not end a line.
    size_t end = file_.find('\r', at_);
    // A CR that is last in the file, or not followed by LF, is skipped and stays part of the line.
    while (end != std::string_view::npos && (end + 1 == file_.size() || file_[end + 1] != '\n'))
        end = file_.find('\r', end + 1);
    if (end == std::string_view::npos) end = file_.size();
    line = file_.substr(at_, end - at_);
    // For example, "a\r\nb" gives "a" with the cursor at 3, then "b" with it at 6. Past the end,
    // next returns false.
    at_ = end + crlf.size();
    return true;
}

std::string_view LineCursor::skip_plain_lines() {
    // Returns empty when the cursor is at the end or already on a section line.
    if (at_ >= file_.size() || file_[at_] == '[') return {};
    const size_t from = at_;
    // Section lines are few, so looking for their "[" skips the rest quickly.
    size_t start = file_.find('[', from);
    // A "[" counts only at a line start, right after CR LF. The span returned keeps the CR LF of
    // its last plain line and stops just before that "[".
    while (start != std::string_view::npos && !(start >= from + 2 && file_.substr(start - 2, 2) == crlf))
        start = file_.find('[', start + 1);
    at_ = start == std::string_view::npos ? file_.size() : start;
    return file_.substr(from, at_ - from);
}

std::vector<std::string_view> split_lines(std::string_view file) {
    std::vector<std::string_view> lines;
    LineCursor cursor(file);
    for (std::string_view line; cursor.next(line);) lines.push_back(line);
    return lines;
}

void add_line(std::string& out, std::string_view line) {
    out += line;
    out += crlf;
}

std::string space_in_bytes(const base::Variant& spacenum) {
    const auto mb = base::number_of(spacenum);
    if (!mb) throw base::Error(base::errors::type_mismatch, "Type mismatch: spacenum");
    // For example, 1.5 MB gives 1572864 bytes. Negative values are not refused.
    const double bytes = std::round(*mb * 1048576.0);
    // 2^63 is the first value a signed 64-bit number cannot hold.
    if (!(std::fabs(bytes) < 9223372036854775808.0)) throw base::Error(base::errors::overflow, "Overflow: spacenum");
    return std::to_string(static_cast<long long>(bytes));
}

std::string home_folder(std::string_view path, std::string_view ftpuser) {
    return std::string(path) + "\\" + std::string(ftpuser);
}

}  // namespace vestra::accounts::ftp_stores
