// The account-ini store (server kind 3): one ini file per account,
// servpath\Accounts\<sdomain>\users\<ftpuser>.ini.
#include <algorithm>
#include <cmath>

#include "accounts/ftp_stores/store_methods.h"

#include "accounts/ftp_stores/names.h"
#include "accounts/ftp_stores/password_forms.h"
#include "accounts/ftp_stores/store_files.h"
#include "accounts/ftp_stores/store_text.h"
#include "accounts/ftp_stores/templates.h"
#include "base/codepage.h"
#include "base/date.h"
#include "platform/machine/clock.h"
#include "frame/bodies.h"

namespace vestra::accounts::ftp_stores {
namespace {

using base::Variant;
using base::to_text;
using frame::CallContext;

AccountFile account_file(std::string_view servpath, std::string_view sdomain, std::string_view ftpuser) {
    const std::string folder = std::string(servpath) + "\\Accounts\\" + std::string(sdomain) + "\\users";
    return {folder, folder + "\\" + std::string(ftpuser) + ".ini"};
}

// The machine's local form of a moment, with "/" between the date's fields.
std::string date_form(const base::Date& date) {
    std::string text = base::date_text(date);
    // Every '-' in the machine's date text becomes '/', wherever it occurs.
    std::replace(text.begin(), text.end(), '-', '/');
    return text;
}

// Every line that starts with `key` becomes `key` + `value()`.
LineChange key_value(std::string_view key, std::function<std::string()> value) {
    // The key is held as a string_view, so its storage must outlive the returned change; string
    // literals do. value() is called once for each matching line, and other lines give nullopt.
    return [key, value = std::move(value)](const Lines& lines, size_t i) -> std::optional<std::string> {
        if (lines[i].starts_with(key)) return std::string(key) + value();
        return std::nullopt;
    };
}

}  // namespace

Variant genekstwoservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                       Variant& servpath, Variant& sdomain) {
    const std::string name = to_text(ftpuser), base_folder = to_text(path), domain = to_text(sdomain);
    // All three names must pass before any file is touched; a refusal answers false. The base path
    // feeds the access list, while servpath locates the file.
    if (!account_name_ok(name) || !access_list_folder_ok(base_folder) || !domain_folder_ok(domain))
        return answer(false);
    namespace placeholder = account_ini_placeholders;
    return answer(add_account_file(call.machine(), account_file(to_text(servpath), domain, name), [&] {
        // If the local time cannot become a date, the default Date is used instead.
        const auto now = base::make_date(platform::machine::local_time(call.machine().now())).value_or(base::Date{});
        // Every placeholder is replaced by a complete key=value line. The expiry date is the
        // creation moment with the fractional part of its day count dropped.
        const std::string text = fill_template(
            account_ini_template,
            {{placeholder::home, "AccessList0=/," + home_folder(base_folder, name) + ",RWDA,FDMRI---"},
             {placeholder::created, "CreationDate=" + date_form(now)},
             {placeholder::password, "Password=" + plain_md5_form(call.md5(), to_text(password), call.code_page())},
             {placeholder::expires, "ExpirationDate=" + date_form(base::Date{std::trunc(now.days)})},
             {placeholder::space, "QuotaMax=" + space_in_bytes(spacenum)}});
        // The filled text is converted with the call's code page before add_account_file writes
        // it.
        return base::to_ansi(text, call.code_page());
    }));
}

Variant genedeltwoservu(CallContext& call, Variant& ftpuser, Variant& servpath, Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    // The third argument is nullopt here.
    return answer(delete_account_file(call.machine(), account_file(to_text(servpath), domain, name), std::nullopt));
}

Variant geneedittwoservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath,
                            Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    // Only lines starting with "Password=" are rewritten, with the hashed form of the new
    // password; all other lines stay.
    return answer(edit_account_file(
        call.machine(), account_file(to_text(servpath), domain, name),
        key_value("Password=", [&] { return plain_md5_form(call.md5(), to_text(password), call.code_page()); })));
}

Variant geneedittwoservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath,
                             Variant& sdomain) {
    const std::string name = to_text(ftpuser), domain = to_text(sdomain);
    if (!account_name_ok(name) || !domain_folder_ok(domain)) return answer(false);
    // Only lines starting with "QuotaMax=" change, to the new limit in bytes.
    return answer(edit_account_file(call.machine(), account_file(to_text(servpath), domain, name),
                                    key_value("QuotaMax=", [&] { return space_in_bytes(spacenum); })));
}

VESTRA_BODY(genekstwoservu);
VESTRA_BODY(genedeltwoservu);
VESTRA_BODY(geneedittwoservpass);
VESTRA_BODY(geneedittwoservspnum);

}  // namespace vestra::accounts::ftp_stores
