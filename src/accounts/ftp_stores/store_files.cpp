/*
 * Performs the file work of the stores: folder checks, the per-folder lock, reading, creating,
 * replacing and deleting. Each operation first checks the folder, then holds a FolderWorkLock for
 * the rest of the call while it re-checks the file and writes. Change callbacks run inside the
 * lock, so text built from the file always reflects what was just read.
 */
#include "accounts/ftp_stores/store_files.h"

#include "accounts/ftp_stores/store_text.h"
#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_work_lock.h"
#include "platform/fs/store_files.h"

namespace vestra::accounts::ftp_stores {
namespace fs = platform::fs;

namespace {

// The turn on a store's folder: a machine lock, so nothing is left in the FTP
// server's folder, and a turn not had within "lock_wait_seconds" fails the call.
fs::FolderWorkLock store_turn(Machine& machine, std::string_view folder) {
    // The wait comes from the machine setting "lock_wait_seconds", read anew for each lock.
    return fs::FolderWorkLock(machine, folder, std::chrono::seconds(machine.count_setting("lock_wait_seconds")));
}

// Another call may have made the folder (in any letter case) since it was found missing.
void create_last_level(Machine& machine, const std::string& folder) {
    try {
        fs::create_folder(machine, folder);
    } catch (const base::Error& e) {
        // The error is swallowed only when it says "already exists" and the folder really exists
        // now. Any other failure, including an existing file of that name, propagates.
        if (e.number() != fs::errors::file_already_exists || !fs::folder_exists(machine, folder)) throw;
    }
}

}  // namespace

bool rewrite_ini_store(Machine& machine, std::string_view servpath,
                       const std::function<std::string(std::string_view)>& change) {
    // The folder is checked before locking, since the lock lives on that folder.
    if (!fs::folder_exists(machine, servpath)) return false;
    const std::string store = std::string(servpath) + "\\ServUdaemon.ini";
    const fs::FolderWorkLock turn = store_turn(machine, servpath);
    // `change` runs between the read and the replace. If it throws, replace_file is never reached.
    fs::replace_file(machine, store, change(fs::read_file(machine, store)), store_file_mode);
    return true;
}

bool add_account_file(Machine& machine, const AccountFile& account, const std::function<std::string()>& bytes) {
    // The folder is made before the lock because the lock needs the folder to exist.
    if (!fs::folder_exists(machine, account.folder)) create_last_level(machine, account.folder);
    const fs::FolderWorkLock turn = store_turn(machine, account.folder);
    // Existence is checked under the lock, so two concurrent adds of one account cannot both
    // create it.
    if (fs::file_exists(machine, account.path)) return false;
    return fs::create_new_file(machine, account.path, bytes(), store_file_mode);
}

bool delete_account_file(Machine& machine, const AccountFile& account, std::optional<std::string> companion) {
    if (!fs::folder_exists(machine, account.folder)) return false;
    const fs::FolderWorkLock turn = store_turn(machine, account.folder);
    // The companion goes first, whether or not the account file exists.
    if (companion && fs::file_exists(machine, *companion)) fs::delete_file(machine, *companion);
    if (!fs::file_exists(machine, account.path)) return false;
    fs::delete_file(machine, account.path);
    return true;
}

bool edit_account_file(Machine& machine, const AccountFile& account, const LineChange& change) {
    if (!fs::folder_exists(machine, account.folder)) return false;
    const fs::FolderWorkLock turn = store_turn(machine, account.folder);
    if (!fs::file_exists(machine, account.path)) return false;
    const std::string old = fs::read_file(machine, account.path);
    const Lines lines = split_lines(old);
    std::string text;
    text.reserve(old.size() + 64);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto changed = change(lines, i);
        // Every line, kept or changed, is written with CR LF, so a last line that lacked one gains
        // it.
        add_line(text, changed ? std::string_view(*changed) : lines[i]);
    }
    fs::replace_file(machine, account.path, text, store_file_mode);
    return true;
}

}  // namespace vestra::accounts::ftp_stores
