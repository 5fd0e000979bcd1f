/*
 * Writes a mail script page into a folder under the mail site's root, fetches it over HTTP from
 * the site's first host name, and deletes it again. The result is ok only for the answer "1".
 * run_mail_script takes a folder work lock before it touches the folder, clears leftover scripts,
 * and writes the page under a fresh name. It then fetches the page and removes it. fetch_address
 * finds the host through a nested listdomain call, and script_value turns caller values into
 * script expressions.
 */
#include "admin/mail/mail_script.h"

#include <optional>

#include "admin/mail/script_name.h"
#include "admin/mail/string_expression.h"
#include "base/pending_error.h"
#include "frame/open_url.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/folder_work_lock.h"
#include "platform/inet/http_get.h"
#include "web/sites/lookups.h"

namespace vestra::admin::mail {
namespace {

namespace fs = platform::fs;
using base::Variant;
using frame::CallContext;

constexpr std::string_view kScriptFolder = "vestrahostmail";
constexpr std::string_view kLocalSite = "127.0.0.1";

// "http://" + the host name of the mail site's first binding + "/vestrahostmail/";
// the local address when that binding has none or the site lists none.
std::string fetch_address(CallContext& call, Variant& mailifid) {
    // listdomain gets the site id and an empty second argument.
    std::vector<Variant> args{mailifid, Variant(std::string())};
    std::string host;
    base::PendingError error;
    // A failing listdomain is absorbed by the pending error and leaves host empty, so the local
    // address is used instead.
    error.attempt([&] {
        const Variant hosts = call.nested("listdomain", args);
        if (hosts.is<base::Array>() && !hosts.get<base::Array>().empty())
            host = base::to_text(hosts.get<base::Array>().front());
    });
    return "http://" + (host.empty() ? std::string(kLocalSite) : host) + "/" + std::string(kScriptFolder) + "/";
}

// Leftovers of earlier operations (a process killed between writing and deleting);
// nothing else in the folder is ever touched.
void delete_old_scripts(platform::machine::Machine& machine, const std::string& folder) {
    base::PendingError error;
    // Only files whose names is_script_name accepts are deleted. A failed deletion is recorded,
    // and the loop goes on to the next entry.
    for (const fs::Entry& entry : fs::list_folder(machine, folder))
        if (entry.kind == fs::EntryKind::file && is_script_name(entry.name))
            error.attempt([&] { fs::delete_file(machine, folder + "\\" + entry.name, true); });
}

}  // namespace

std::string script_value(CallContext& call, const Variant& value) {
    return string_expression(base::to_text(value), call.code_page());
}

Variant run_mail_script(CallContext& call, Variant& mailifid, Page page, const PageValues& values) {
    auto& machine = call.machine();
    base::PendingError error;
    std::string name;
    // A failure here leaves name empty, which the check below turns into kMailFailed.
    error.attempt([&] { name = new_script_name(machine); });
    std::string root;
    error.attempt([&] { root = base::to_text(web::sites::userpath(call, mailifid)); });
    // A root of "0" is treated the same as no root.
    if (name.empty() || root.empty() || root == "0") return base::code(kMailFailed);

    const std::string address = fetch_address(call, mailifid);
    const std::string folder = root + "\\" + std::string(kScriptFolder);
    // Never unlocked: an operation that does not get its turn writes nothing.
    std::optional<fs::FolderWorkLock> turn;
    // Waits at most the machine's fetch_wait. If the lock is not obtained, turn stays empty.
    error.attempt([&] { turn.emplace(machine, folder, platform::inet::fetch_wait(machine)); });
    if (!turn) return base::code(kMailFailed);
    error.attempt([&] {
        // Creates the folder only when it is missing; an existing folder is kept.
        if (!fs::folder_exists(machine, folder)) fs::create_folder(machine, folder);
    });
    error.attempt([&] { delete_old_scripts(machine, folder); });
    const std::string script = folder + "\\" + name;
    error.attempt([&] { fs::replace_text_file(machine, script, page_text(page, values)); });
    const std::string answer = frame::open_url(machine, address + name);
    // The script is deleted whatever the answer was, so the password in it does not stay on disk.
    error.attempt([&] {
        if (fs::file_exists(machine, script)) fs::delete_file(machine, script, true);
    });
    // Only the exact text "1" succeeds; "1\n" or " 1" gives kMailFailed.
    return answer == "1" ? base::ok() : base::code(kMailFailed);
}

}  // namespace vestra::admin::mail
