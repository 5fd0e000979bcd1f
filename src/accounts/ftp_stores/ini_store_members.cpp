// The ini account store (server kind 1): every account of the FTP server in
// servpath\ServUdaemon.ini.
#include "accounts/ftp_stores/store_methods.h"

#include "accounts/ftp_stores/ini_store.h"
#include "accounts/ftp_stores/names.h"
#include "accounts/ftp_stores/password_forms.h"
#include "accounts/ftp_stores/store_files.h"
#include "accounts/ftp_stores/store_text.h"
#include "base/codepage.h"
#include "platform/random/random.h"
#include "frame/bodies.h"

namespace vestra::accounts::ftp_stores {
namespace {

using base::Variant;
using base::to_text;
using frame::CallContext;

// "PasswordLastChange" is drawn below this.
constexpr uint64_t last_change_bound = 9999999999;

}  // namespace

// The section is built inside the change, so it is made under the store lock from the file just
// read. Its password salt and its random "PasswordLastChange" below last_change_bound are drawn
// anew on each call.
Variant ksservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                Variant& servpath) {
    const std::string name = to_text(ftpuser), base_folder = to_text(path);
    if (!account_name_ok(name) || !base_folder_ok(base_folder)) return answer(false);
    return answer(rewrite_ini_store(call.machine(), to_text(servpath), [&](std::string_view file) {
        const std::string section = ini_store::account_section(
            name, salted_hash(call.md5(), to_text(password), call.code_page()), home_folder(base_folder, name),
            space_in_bytes(spacenum), std::to_string(platform::random::uniform_below(last_change_bound)));
        // The section is converted to the code page before being added. The rest of the file
        // passes through as raw bytes.
        return ini_store::with_account_added(file, name, base::to_ansi(section, call.code_page()));
    }));
}

// Only the name is checked. If the store holds no account line for the name, the file is still
// rewritten and the answer is 1.
Variant delservu(CallContext& call, Variant& ftpuser, Variant& servpath) {
    const std::string name = to_text(ftpuser);
    if (!account_name_ok(name)) return answer(false);
    return answer(rewrite_ini_store(call.machine(), to_text(servpath), [&](std::string_view file) {
        return ini_store::with_account_removed(file, name);
    }));
}

Variant editservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath) {
    const std::string name = to_text(ftpuser);
    if (!account_name_ok(name)) return answer(false);
    return answer(rewrite_ini_store(call.machine(), to_text(servpath), [&](std::string_view file) {
        // The lambda runs once for each section of the name, so every section gets its own salt.
        return ini_store::with_section_line_replaced(file, name, ini_store::password_offset, [&] {
            return "Password=" + salted_hash(call.md5(), to_text(password), call.code_page());
        });
    }));
}

Variant editservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath) {
    const std::string name = to_text(ftpuser);
    if (!account_name_ok(name)) return answer(false);
    return answer(rewrite_ini_store(call.machine(), to_text(servpath), [&](std::string_view file) {
        // For example, spacenum 100 gives "DiskQuota=1|104857600|0". A non-number makes
        // space_in_bytes throw inside the change, before replace_file runs, so the store stays as
        // it was.
        return ini_store::with_section_line_replaced(file, name, ini_store::disk_quota_offset,
                                                     [&] { return "DiskQuota=1|" + space_in_bytes(spacenum) + "|0"; });
    }));
}

VESTRA_BODY(ksservu);
VESTRA_BODY(delservu);
VESTRA_BODY(editservpass);
VESTRA_BODY(editservspnum);

}  // namespace vestra::accounts::ftp_stores
