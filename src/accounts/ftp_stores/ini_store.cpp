#include "accounts/ftp_stores/ini_store.h"

#include <charconv>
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

// An account line of "[Domain1]": "User" + number + "=" + rest. Renumbering
// keeps only its value, the rest up to a second "=".
struct AccountLine {
    std::string_view number, value, rest;
};

std::optional<AccountLine> account_line_of(std::string_view line) {
    if (!line.starts_with("User")) return std::nullopt;
    size_t at = 4;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == 4 || at == line.size() || line[at] != '=') return std::nullopt;
    const std::string_view rest = line.substr(at + 1);
    return AccountLine{line.substr(4, at - 4), rest.substr(0, rest.find('=')), rest};
}

bool has_empty_line(std::string_view lines) {
    return lines.starts_with(crlf) || lines.find("\r\n\r\n") != std::string_view::npos;
}

// The decimal digits of a number, without allocating (renumbering runs once
// for every account).
class Decimal {
public:
    explicit Decimal(size_t n) : end_(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr) {}
    std::string_view text() const { return {digits_, static_cast<size_t>(end_ - digits_)}; }

private:
    char digits_[24];
    char* end_;
};

// Builds the new text line by line. Lines kept from the file that follow each
// other there are copied in one piece.
class Writer {
public:
    Writer(std::string_view file, size_t extra) : file_(file) { out_.reserve(file.size() + extra); }
    // A line of the file, kept.
    void copy(std::string_view line) {
        keep(offset_of(line), offset_of(line) + line.size() + crlf.size());
        if (reloads_ && line == global_header) add(reload_line);
    }
    // From here on "[GLOBAL]" lines get no reload line of their own.
    void stop_reloads() { reloads_ = false; }
    // Lines of the file that start no section, as LineCursor::skip_plain_lines
    // gives them, kept; empty ones are dropped when asked.
    void copy_plain(std::string_view lines, bool drop_empty) {
        if (lines.empty()) return;
        if (drop_empty && has_empty_line(lines)) {
            LineCursor cursor(lines);
            for (std::string_view line; cursor.next(line);)
                if (!line.empty()) copy(line);
            return;
        }
        const size_t end = offset_of(lines) + lines.size();
        keep(offset_of(lines), end == file_.size() && !file_.ends_with(crlf) ? end + crlf.size() : end);
    }
    // A new line.
    void add(std::string_view line) {
        flush();
        add_line(out_, line);
    }
    void account_line(size_t number, std::string_view value) {
        flush();
        out_ += "User";
        out_ += Decimal(number).text();
        out_ += '=';
        add_line(out_, value);
    }
    // An account line of the file as account `number`: kept when it reads so
    // already.
    void renumber(std::string_view line, const AccountLine& account, size_t number) {
        if (account.number == Decimal(number).text() && account.value.size() == account.rest.size())
            copy(line);
        else
            account_line(number, account.value);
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
    size_t offset_of(std::string_view part) const { return static_cast<size_t>(part.data() - file_.data()); }
    void keep(size_t begin, size_t end) {
        if (begin != kept_end_) {
            flush();
            kept_ = begin;
        }
        kept_end_ = end;
    }
    void flush() {
        if (kept_ == kept_end_) return;
        out_ += file_.substr(kept_, kept_end_ - kept_);
        // The file's last line lacks its CR LF.
        if (kept_end_ > file_.size()) out_ += crlf;
        kept_ = kept_end_;
    }

    std::string_view file_;
    std::string out_;
    bool reloads_ = true;
    // The lines kept and not yet written, as offsets in the file; the end runs
    // past the file's end by the CR LF that its last line lacks.
    size_t kept_ = 0, kept_end_ = 0;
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
        // Only the lines before "[Domain1]" are the global part that gets the reload line.
        if (place == DomainTracker::header) out.stop_reloads();
        if (place == DomainTracker::after && !added) {
            out.account_line(++accounts, value);
            added = true;
        }
        const auto account = place == DomainTracker::domain ? account_line_of(line) : std::nullopt;
        if (account)
            out.renumber(line, *account, ++accounts);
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
        if (const auto account = place == DomainTracker::domain ? account_line_of(line) : std::nullopt) {
            if (!removed && account->rest == value) {
                removed = true;
                // The lines after the account line are copied without a reload line.
                out.stop_reloads();
            } else {
                out.renumber(line, *account, ++accounts);
            }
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
