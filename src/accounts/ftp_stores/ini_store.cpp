#include "accounts/ftp_stores/ini_store.h"

#include <optional>

#include "accounts/ftp_stores/store_text.h"

namespace vestra::accounts::ftp_stores::ini_store {
namespace {

constexpr std::string_view global_header = "[GLOBAL]";
constexpr std::string_view domain_header = "[Domain1]";
constexpr std::string_view reload_line = "ReloadSettings=True";
// Lines of an account section, counting its header.
constexpr size_t section_lines = 8;

bool starts_section(std::string_view line) { return line.starts_with('['); }

std::string section_header(std::string_view ftpuser) { return "[USER=" + std::string(ftpuser) + "|1]"; }
std::string account_value(std::string_view ftpuser) { return std::string(ftpuser) + "|1|0"; }

// Where the lines stand, one after another, against the first "[Domain1]":
// before it, its header, its own lines (up to the next section) or after them.
class DomainTracker {
public:
    enum Place { before, header, domain, after };

    Place at(std::string_view line) {
        if (place_ == before) {
            if (line == domain_header) place_ = header;
        } else if (place_ != after) {
            place_ = starts_section(line) ? after : domain;
        }
        return place_;
    }
    bool seen() const { return place_ != before; }
    // Whether the lines from here that start no section are only copied.
    bool outside_domain() const { return place_ == before || place_ == after; }

private:
    Place place_ = before;
};

// The value of an account line ("User" + digits + "=" + value).
std::optional<std::string_view> account_line_value(std::string_view line) {
    if (!line.starts_with("User")) return std::nullopt;
    size_t at = 4;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == 4 || at == line.size() || line[at] != '=') return std::nullopt;
    return line.substr(at + 1);
}

// Builds the new text line by line. Lines kept from the file that follow each
// other there are copied in one piece.
class Writer {
public:
    Writer(std::string_view file, size_t extra) : file_(file), kept_(file.data()), kept_end_(file.data()) {
        out_.reserve(file.size() + extra);
    }
    // A line of the file, kept.
    void copy(std::string_view line) {
        keep(line.data(), line.data() + line.size() + crlf.size());
        if (line == global_header) add(reload_line);
    }
    // Lines of the file that start no section, as LineCursor::skip_plain_lines
    // gives them, kept; empty ones are dropped when asked.
    void copy_plain(std::string_view lines, bool drop_empty) {
        if (lines.empty()) return;
        if (drop_empty && (lines.starts_with(crlf) || lines.find("\r\n\r\n") != std::string_view::npos)) {
            LineCursor cursor(lines);
            for (std::string_view line; cursor.next(line);)
                if (!line.empty()) copy(line);
            return;
        }
        const char* end = lines.data() + lines.size();
        keep(lines.data(), end == file_.data() + file_.size() && !file_.ends_with(crlf) ? end + crlf.size() : end);
    }
    // A new line.
    void add(std::string_view line) {
        flush();
        add_line(out_, line);
    }
    void account_line(size_t number, std::string_view value) {
        add("User" + std::to_string(number) + "=" + std::string(value));
    }
    void append(std::string_view text) {
        flush();
        out_ += text;
    }
    std::string take() {
        flush();
        return std::move(out_);
    }

private:
    void keep(const char* begin, const char* end) {
        if (begin != kept_end_) {
            flush();
            kept_ = begin;
        }
        kept_end_ = end;
    }
    void flush() {
        const char* end = file_.data() + file_.size();
        if (kept_end_ <= end) {
            out_.append(kept_, kept_end_);
        } else {  // the file's last line, which lacks its CR LF
            out_.append(kept_, end);
            out_ += crlf;
        }
        kept_ = kept_end_;
    }

    std::string_view file_;
    std::string out_;
    // The lines kept and not yet written: [kept_, kept_end_), which runs past
    // the file's end by a CR LF that its last line lacks.
    const char* kept_;
    const char* kept_end_;
};

}  // namespace

std::string account_section(std::string_view ftpuser, std::string_view salted_hash, std::string_view home,
                            std::string_view space_bytes, std::string_view last_change) {
    std::string out;
    add_line(out, section_header(ftpuser));
    add_line(out, "Password=" + std::string(salted_hash));
    add_line(out, "HomeDir=" + std::string(home));
    add_line(out, "RelPaths=1");
    add_line(out, "DiskQuota=1|" + std::string(space_bytes) + "|0");
    add_line(out, "PasswordLastChange=" + std::string(last_change));
    add_line(out, "TimeOut= 600");
    add_line(out, "Access1=" + std::string(home) + "|RWAMLCDP");
    return out;
}

std::string with_account_added(std::string_view file, std::string_view ftpuser, std::string_view section) {
    const std::string value = account_value(ftpuser);
    Writer out(file, section.size() + 64);
    DomainTracker where;
    size_t accounts = 0;
    bool added = false;
    LineCursor cursor(file);
    for (std::string_view line;;) {
        if (where.outside_domain()) out.copy_plain(cursor.skip_plain_lines(), true);
        if (!cursor.next(line)) break;
        if (line.empty()) continue;
        const auto place = where.at(line);
        if (place == DomainTracker::after && !added) {
            out.account_line(++accounts, value);
            added = true;
        }
        const auto account = place == DomainTracker::domain ? account_line_value(line) : std::nullopt;
        if (account)
            out.account_line(++accounts, *account);
        else
            out.copy(line);
    }
    if (!where.seen()) out.add(domain_header);
    if (!added) out.account_line(++accounts, value);
    out.append(section);
    return out.take();
}

std::string with_account_removed(std::string_view file, std::string_view ftpuser) {
    const std::string value = account_value(ftpuser), header = section_header(ftpuser);
    Writer out(file, 64);
    DomainTracker where;
    size_t accounts = 0;
    bool removed = false;
    size_t dropping = 0;  // lines of a dropped section still to come
    LineCursor cursor(file);
    for (std::string_view line;;) {
        if (dropping == 0 && where.outside_domain()) out.copy_plain(cursor.skip_plain_lines(), false);
        if (!cursor.next(line)) break;
        const auto place = where.at(line);
        if (dropping > 0 && !starts_section(line)) {
            --dropping;
            continue;
        }
        dropping = 0;
        if (const auto account = place == DomainTracker::domain ? account_line_value(line) : std::nullopt) {
            if (!removed && *account == value)
                removed = true;
            else
                out.account_line(++accounts, *account);
        } else if (removed && line == header) {
            dropping = section_lines - 1;
        } else {
            out.copy(line);
        }
    }
    return out.take();
}

std::string with_section_line_replaced(std::string_view file, std::string_view ftpuser, size_t offset,
                                       const std::function<std::string()>& line) {
    const std::string header = section_header(ftpuser);
    Writer out(file, 64);
    size_t ahead = 0;  // lines from here to the one replaced, within a section of the account
    LineCursor cursor(file);
    for (std::string_view next;;) {
        if (ahead == 0) out.copy_plain(cursor.skip_plain_lines(), false);
        if (!cursor.next(next)) break;
        if (ahead > 0 && !starts_section(next)) {
            if (--ahead == 0)
                out.add(line());
            else
                out.copy(next);
            continue;
        }
        ahead = next == header ? offset : 0;
        out.copy(next);
    }
    return out.take();
}

}  // namespace vestra::accounts::ftp_stores::ini_store
