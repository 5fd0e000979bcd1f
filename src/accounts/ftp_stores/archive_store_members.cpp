// The archive account store (server kind 2): one record file per account,
// servpath\Users\<sdomain>\<ftpuser>.Archive.
#include "accounts/ftp_stores/store_methods.h"

#include "accounts/ftp_stores/names.h"
#include "accounts/ftp_stores/password_forms.h"
#include "accounts/ftp_stores/store_files.h"
#include "accounts/ftp_stores/store_text.h"
#include "accounts/ftp_stores/templates.h"
#include "base/codepage.h"
#include "frame/bodies.h"

namespace vestra::accounts::ftp_stores {
namespace {

using base::Variant;
using base::to_text;
using frame::CallContext;

// The folder is servpath\Users\sdomain and the record sits in it as ftpuser.Archive. For example,
// "D:\S", "ex" and "bob" give the folder "D:\S\Users\ex" and the path "D:\S\Users\ex\bob.Archive".
// Nothing is checked here: callers vet the names first.
AccountFile record_file(std::string_view servpath, std::string_view sdomain, std::string_view ftpuser) {
    const std::string folder = std::string(servpath) + "\\Users\\" + std::string(sdomain);
    return {folder, folder + "\\" + std::string(ftpuser) + ".Archive"};
}

// The record's paths are escaped: one backslash is written as two.
std::string doubled_backslashes(std::string_view path) {
    // For example, "D:\ftp\bob" becomes "D:\\ftp\\bob"; every other character is copied unchanged.
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '\\') out += c;
    }
    return out;
}

// Whether line `at` is the name line of attribute `name` (class, name, two
// flags, "Val", value, "<<-" + name), not a value that happens to read the same.
bool attribute_name_at(const Lines& lines, size_t at, std::string_view name) {
    // The class line before `at` and the five lines after it must exist, so a name on the first
    // line or near the end never matches. Only the name, "Val" and "<<-" lines are compared; the
    // flag and value lines are not.
    return at >= 1 && at + 5 < lines.size() && lines[at] == name && lines[at + 3] == "Val" &&
           lines[at + 5] == "<<-" + std::string(name);
}

// The value line of every attribute `name` becomes `value()`.
LineChange attribute_value(std::string_view name, std::function<std::string()> value) {
    return [name, value = std::move(value)](const Lines& lines, size_t i) -> std::optional<std::string> {
        constexpr size_t value_offset = 4;
        if (i >= value_offset && attribute_name_at(lines, i - value_offset, name)) return value();
        return std::nullopt;
    };
}

}  // namespace

Variant kstwoservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                   Variant& servpath, Variant& numid, Variant& sdomain) {
    // Only the name, base folder, number and domain are checked; password and servpath go in as
    // given. A refused one returns 0 before any file is touched.
    const std::string name = to_text(ftpuser), base_folder = to_text(path), number = to_text(numid),
                      domain = to_text(sdomain);
    if (!account_name_ok(name) || !base_folder_ok(base_folder) || !account_number_ok(number) ||
        !domain_folder_ok(domain))
        return answer(false);
    namespace placeholder = archive_placeholders;
    // add_account_file calls this lambda only after taking the lock and finding no record. So
    // hashing and template filling happen only when the file is really created, and the text is
    // converted to the call's code page last.
    return answer(add_account_file(call.machine(), record_file(to_text(servpath), domain, name), [&] {
        const std::string record =
            fill_template(archive_record_template,
                          {{placeholder::number, number},
                           {placeholder::name, name},
                           {placeholder::password, salted_hash(call.md5(), to_text(password), call.code_page())},
                           {placeholder::space, space_in_bytes(spacenum)},
                           {placeholder::home, doubled_backslashes(home_folder(base_folder, name))}});
        return base::to_ansi(record, call.code_page());
    }));
}

Variant deltwoservu(CallContext& call, Variant& ftpuser, Variant& servpath, Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    const AccountFile record = record_file(to_text(servpath), domain, name);
    // The companion is "<ftpuser>.Archive.Backup". It is deleted when present even if the record
    // itself is missing, in which case the answer is still 0.
    return answer(delete_account_file(call.machine(), record, record.path + ".Backup"));
}

Variant edittwoservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath, Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    return answer(edit_account_file(
        call.machine(), record_file(to_text(servpath), domain, name),
        attribute_value("Password", [&] { return salted_hash(call.md5(), to_text(password), call.code_page()); })));
}

Variant edittwoservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath, Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    // space_in_bytes runs only when a "MaxSize" value line is found. Its error for a non-number
    // then aborts the edit before the file is replaced.
    return answer(edit_account_file(call.machine(), record_file(to_text(servpath), domain, name),
                                    attribute_value("MaxSize", [&] { return space_in_bytes(spacenum); })));
}

VESTRA_BODY(kstwoservu);
VESTRA_BODY(deltwoservu);
VESTRA_BODY(edittwoservpass);
VESTRA_BODY(edittwoservspnum);

}  // namespace vestra::accounts::ftp_stores
