/*
 * Works out and stores the DACLs of files and folders on the machine's drives. get_file_security
 * splits the Windows path into one level per folder, starting at the drive root. It then looks
 * upward from the object for the nearest level whose stored DACL still matches that object's mark.
 * From there it applies inheritance level by level down to the object; if no level has its own
 * DACL, it starts from a built-in drive default. set_file_security writes the entries in a
 * transaction, keyed by the host path relative to the machine root. It then tags the object with
 * the new DACL id before committing.
 */
#include "platform/security/file_security.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/winnt/sid.h"

namespace vestra::platform::security {

using ::vestra::platform::machine::fault_point;
namespace {

// Name of the extended attribute that holds, in decimal text, the id of the security_dacls row set
// on this object.
constexpr const char* kMark = "user.vestra.dacl";

// What a server's system drive root grants until its DACL is set.
const std::vector<Ace>& drive_default() {
    using namespace ace_flags;
    // Built once on first use. The entries are returned and inherited in this order.
    static const std::vector<Ace> dacl{
        {ace_type::allow, object_inherit | container_inherit, 0x1F01FF, "S-1-5-32-544"},  // Administrators
        {ace_type::allow, object_inherit | container_inherit, 0x1F01FF, "S-1-5-18"},      // SYSTEM
        {ace_type::allow, object_inherit | container_inherit | inherit_only, 0x10000000, "S-1-3-0"},  // CREATOR OWNER
        {ace_type::allow, object_inherit | container_inherit, 0x1200A9, "S-1-5-32-545"},  // Users
        {ace_type::allow, 0, 0x1200A9, "S-1-1-0"},                                        // Everyone, root only
    };
    return dacl;
}

base::Error not_found() { return {errors::not_found, "The system cannot find the file specified."}; }

void migrate(Machine& machine) {
    // security_aces rows are declared to go with their DACL (ON DELETE CASCADE). position keeps
    // the entries in the order they were given.
    machine.store().migrate("security", {
        "CREATE TABLE security_dacls (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE);"
        "CREATE TABLE security_aces (dacl_id INTEGER NOT NULL REFERENCES security_dacls(id) ON DELETE CASCADE,"
        " position INTEGER NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL, mask INTEGER NOT NULL,"
        " sid TEXT NOT NULL, PRIMARY KEY (dacl_id, position)) WITHOUT ROWID;",
    });
}

// One level of the path, from the drive root down: its host path and store key.
struct Level {
    std::filesystem::path host;
    std::string key;
};

std::vector<Level> levels_of(Machine& machine, const fs::WindowsPath& path) {
    // For C:\a\b this yields three levels, C:\, C:\a and C:\a\b, so index 0 is always the drive
    // root.
    std::vector<Level> levels;
    std::string windows = std::string(1, path.drive) + ":\\";
    for (size_t i = 0; i <= path.names.size(); ++i) {
        // No backslash is added after the root's own: i = 1 appends "a" to "C:\", and i = 2
        // appends "\b".
        if (i > 0) windows += (i > 1 ? "\\" : "") + path.names[i - 1];
        const auto host = fs::host_path(machine, windows);
        // If any level has no host path, the whole path counts as not found.
        if (!host) throw not_found();
        // The key is relative to the machine root, so stored DACLs do not depend on where the
        // machine sits on the host.
        levels.push_back({*host, host->lexically_relative(machine.root()).generic_string()});
    }
    return levels;
}

// The mark on the object, nullopt when it has none; a file system without
// extended attributes marks nothing and its DACLs are taken by path alone.
std::optional<int64_t> read_mark(const Level& level, bool drive_root, bool& unsupported) {
    // Room for 31 bytes, plus the terminator written at buf[n].
    char buf[32];
    // The drive root is read through a symbolic link; deeper levels are read on the link itself,
    // so a link carries its own mark.
    const ssize_t n = drive_root ? getxattr(level.host.c_str(), kMark, buf, sizeof buf - 1)
                                 : lgetxattr(level.host.c_str(), kMark, buf, sizeof buf - 1);
    // Only ENOTSUP counts as unsupported. A missing attribute or any other error leaves the flag
    // false and gives nullopt.
    unsupported = n < 0 && errno == ENOTSUP;
    // An empty attribute (n == 0) also counts as no mark.
    if (n <= 0) return std::nullopt;
    buf[n] = '\0';
    return std::strtoll(buf, nullptr, 10);
}

// The object's own DACL, when it has one. One statement, so that a DACL being
// replaced by another process is read whole, before or after.
std::optional<std::vector<Ace>> own_dacl(Machine& machine, const Level& level, bool drive_root) {
    // The LEFT JOIN keeps the DACL row even when it has no entries. An empty DACL then shows as
    // one row whose entry columns are NULL.
    auto q = machine.store().prepare(
        "SELECT d.id, a.type, a.flags, a.mask, a.sid FROM security_dacls d"
        " LEFT JOIN security_aces a ON a.dacl_id = d.id WHERE d.path = ? ORDER BY a.position");
    q.bind(1, level.key);
    // No row means no DACL was ever stored under this path.
    if (!q.step()) return std::nullopt;
    bool unsupported = false;
    const auto mark = read_mark(level, drive_root, unsupported);
    // A stored DACL counts only when the object's mark equals its id; an object with no mark never
    // matches. Where attributes are unsupported, the path alone decides.
    if (!unsupported && mark != q.integer(0)) return std::nullopt;  // set on an object no longer there
    std::vector<Ace> dacl;
    // An empty DACL is returned as an empty list. This is distinct from nullopt, so the caller
    // stops here instead of inheriting.
    if (q.is_null(4)) return dacl;  // an empty DACL
    // do/while, because the first row has already been stepped to.
    do {
        dacl.push_back({static_cast<int32_t>(q.integer(1)), static_cast<int32_t>(q.integer(2)),
                        static_cast<int32_t>(q.integer(3)), q.text(4)});
    } while (q.step());
    return dacl;
}

// CREATOR OWNER and CREATOR GROUP stand for whoever makes an object below; the
// owner is not modelled, so their entries only ever pass further down.
bool creator(const std::string& sid) { return sid == "S-1-3-0" || sid == "S-1-3-1"; }

// The entries a folder's child inherits from the folder's DACL.
std::vector<Ace> inherit(const std::vector<Ace>& parent, bool child_is_folder) {
    using namespace ace_flags;
    std::vector<Ace> child;
    for (const Ace& ace : parent) {
        // Creator entries reach only folders, and only when they can still inherit further down;
        // there they stay inherit-only.
        const bool no_further = ace.flags & no_propagate;
        int32_t flags;
        if (creator(ace.sid)) {
            if (!child_is_folder || no_further || !(ace.flags & (object_inherit | container_inherit))) continue;
            flags = (ace.flags & (object_inherit | container_inherit)) | inherit_only | inherited;
        } else if (!child_is_folder) {
            if (!(ace.flags & object_inherit)) continue;
            flags = inherited;
        } else if (ace.flags & container_inherit) {
            // A folder takes container-inherit entries as effective. no_propagate drops their
            // inherit flags here: OI|CI becomes OI|CI|inherited, but OI|CI|NP becomes just
            // inherited.
            flags = (no_further ? 0 : ace.flags & (object_inherit | container_inherit)) | inherited;
        } else if ((ace.flags & object_inherit) && !no_further) {
            // Object-inherit only: the folder does not use the entry itself but passes it on to
            // its files, hence inherit_only.
            flags = object_inherit | inherit_only | inherited;
        } else {
            continue;
        }
        // Type, mask and sid are copied unchanged; only the flags are rewritten.
        child.push_back({ace.type, flags, ace.mask, ace.sid});
    }
    return child;
}

struct Target {
    fs::WindowsPath path;
    bool folder = false;
};

Target existing(Machine& machine, std::string_view windows_path) {
    auto path = fs::parse_windows_path(windows_path);
    if (!path) throw not_found();
    // The folder check comes first. A path that is neither a folder nor a file raises not_found.
    const bool folder = fs::folder_exists(machine, windows_path);
    if (!folder && !fs::file_exists(machine, windows_path)) throw not_found();
    return {std::move(*path), folder};
}

}  // namespace

std::vector<Ace> get_file_security(Machine& machine, std::string_view windows_path) {
    machine.check_fault(fault_point("security", "GetFileSecurity"), windows_path);
    migrate(machine);
    const Target target = existing(machine, windows_path);
    const std::vector<Level> levels = levels_of(machine, target.path);
    size_t from = levels.size();
    std::optional<std::vector<Ace>> dacl;
    // Searches from the object itself up to the root. from ends at the level where an own DACL was
    // found, or at 0.
    while (from > 0 && !dacl) {
        --from;
        dacl = own_dacl(machine, levels[from], from == 0);
    }
    // With no own DACL on any level, the root default is used as if it were set on the root (from
    // is 0).
    if (!dacl) dacl = drive_default();
    for (size_t level = from + 1; level < levels.size(); ++level)
        dacl = inherit(*dacl, level + 1 < levels.size() || target.folder);
    return *dacl;
}

void set_file_security(Machine& machine, std::string_view windows_path, const std::vector<Ace>& dacl) {
    machine.check_fault(fault_point("security", "SetFileSecurity"), windows_path);
    migrate(machine);
    // All entries are validated before the path is checked or anything is written. So a bad entry
    // raises even for a missing path, and it leaves the store unchanged.
    for (const Ace& ace : dacl) {
        if (ace.type != ace_type::allow && ace.type != ace_type::deny)
            throw base::Error(errors::invalid_acl, "The access control list (ACL) structure is invalid.");
        if (!winnt::sid_binary(ace.sid)) throw base::Error(errors::invalid_sid, "The security ID structure is invalid.");
    }
    const Target target = existing(machine, windows_path);
    // Only the object's own level is used, but levels_of still requires every level above it to
    // map to a host path.
    const Level level = levels_of(machine, target.path).back();
    auto& store = machine.store();
    machine::Store::Transaction tx(store);
    // Deleting and then inserting gives the path a fresh id each time, since AUTOINCREMENT never
    // reuses ids. A mark left from an earlier DACL therefore no longer matches.
    store.prepare("DELETE FROM security_dacls WHERE path = ?").bind(1, level.key).run();
    store.prepare("INSERT INTO security_dacls(path) VALUES(?)").bind(1, level.key).run();
    const int64_t id = store.last_insert_id();
    auto insert = store.prepare("INSERT INTO security_aces(dacl_id, position, type, flags, mask, sid) VALUES(?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < dacl.size(); ++i) {
        // The statement is reset before each row's values are bound again.
        insert.reset();
        insert.bind(1, id)
            .bind(2, static_cast<int64_t>(i))
            .bind(3, int64_t{dacl[i].type})
            .bind(4, int64_t{dacl[i].flags})
            .bind(5, int64_t{dacl[i].mask})
            .bind(6, dacl[i].sid)
            .run();
    }
    const std::string mark = std::to_string(id);
    const bool drive_root = target.path.names.empty();
    // The mark is written after the rows but before the commit. Any failure other than ENOTSUP
    // raises before tx.commit(), so the transaction is never committed.
    const int rc = drive_root ? setxattr(level.host.c_str(), kMark, mark.data(), mark.size(), 0)
                              : lsetxattr(level.host.c_str(), kMark, mark.data(), mark.size(), 0);
    if (rc != 0 && errno != ENOTSUP) throw base::Error(errors::access_denied, "Access is denied.");
    tx.commit();
}

}  // namespace vestra::platform::security
