/*
 * Carries out the fs layer's path operations on the emulated machine. Most of them check their
 * fault rule first, resolve the Windows path with locate to an open parent folder and an entry
 * name, and then act on that name through the *at calls. The existence queries turn resolution
 * errors into false or nullopt, while the other operations let base::Error propagate. replace_file
 * writes a temporary file and renames it over the target only after its write fault check. The
 * detail steps at the end work on a folder descriptor and a name, so the tree walks that already
 * hold a folder open can share them.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/codepage.h"
#include "platform/fs/attribute_marks.h"
#include "platform/fs/entry_steps.h"
#include "platform/fs/name_creation_lock.h"
#include "platform/fs/quota_ledger.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;
using ::vestra::platform::machine::FaultPoint;
using namespace detail;

namespace {

void check(Machine& machine, FaultPoint point, std::string_view path) {
    machine.check_fault(point, path);
}

// The item's status, or nullopt when the path cannot exist or the item is missing.
std::optional<struct stat> status_of(Machine& machine, std::string_view path) {
    // Any base::Error from locate or stat_item, such as a path that cannot exist, is treated the
    // same as a missing item.
    try {
        return stat_item(locate(machine, path));
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

}  // namespace

bool folder_exists(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "exists"), path);
    const auto st = status_of(machine, path);
    // The status is the item's own, not its target's, so a link to a folder answers false here.
    return st && S_ISDIR(st->st_mode);
}

bool file_exists(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "exists"), path);
    const auto st = status_of(machine, path);
    return st && S_ISREG(st->st_mode);
}

std::optional<std::filesystem::path> existing_folder(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "exists"), path);
    // The fault check stays outside the try, so a fault still propagates, while a locate failure
    // becomes nullopt.
    try {
        Located item = locate(machine, path);
        const auto st = stat_item(item);
        if (st && S_ISDIR(st->st_mode)) return std::move(item.host);
    } catch (const base::Error&) {
    }
    return std::nullopt;
}

uint64_t file_size(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "size"), path);
    const auto st = stat_item(locate(machine, path));
    // A missing item and a folder both raise 53 (file not found), never 76.
    if (!st || !S_ISREG(st->st_mode)) fail(base::errors::file_not_found);
    return static_cast<uint64_t>(st->st_size);
}

std::string read_file(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "read"), path);
    const Located item = locate(machine, path);
    // O_NOFOLLOW makes a link at the end of the path fail to open. O_NONBLOCK keeps the open from
    // waiting on a FIFO or device, which is then refused below as not a regular file.
    Fd fd(::openat(item.parent.get(), item.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Only EACCES or EPERM become 70; every other open failure, a refused link included, is
    // reported as 53.
    if (!fd.valid()) fail(errno == EACCES || errno == EPERM ? errors::permission_denied : base::errors::file_not_found);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) fail_errno(errno);
    // The type is checked on the opened descriptor, not on the path: a folder gives 70 and any
    // other non-regular file gives 53.
    if (S_ISDIR(st.st_mode)) fail(errors::permission_denied);
    if (!S_ISREG(st.st_mode)) fail(base::errors::file_not_found);
    std::string data;
    // The size is only a reservation hint; the loop reads until read returns 0, so a file that
    // changes size meanwhile is still read to its end.
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried; any other error raises through fail_errno.
            if (errno == EINTR) continue;
            fail_errno(errno);
        }
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

std::string read_text_file(Machine& machine, std::string_view path) {
    return base::from_ansi(read_file(machine, path), machine.code_page());
}

void replace_file(Machine& machine, std::string_view path, std::string_view bytes, unsigned mode) {
    const Located item = locate(machine, path);
    uint32_t marks = attribute::normal;
    int64_t old_size = 0;
    // Only an existing regular file passes on its marks, size and permission bits. A link or
    // special file of that name is replaced as if it were missing, with normal marks, an old size
    // of 0 and the given mode.
    if (const auto st = stat_item(item)) {
        if (S_ISDIR(st->st_mode)) fail(errors::permission_denied);
        if (S_ISREG(st->st_mode)) {
            marks = read_marks(item.parent.get(), item.name);
            if (marks & attribute::read_only) fail(errors::permission_denied);
            old_size = st->st_size;
            // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
            // bits.
            mode = st->st_mode & 07777;
        }
    }
    // The quota is charged with the size difference before anything is written: replacing 100
    // bytes with 30 charges -70, and a new 30-byte file charges +30.
    QuotaLedger(machine).charge(item.host.parent_path(), static_cast<int64_t>(bytes.size()) - old_size);
    TempFile temp(item.parent.get());
    temp.write(bytes);
    temp.finish(mode, marks, true);
    // A fault here leaves the old file whole: the torn write a test simulates.
    check(machine, fault_point("fs", "write"), path);
    // The rename swaps the file in one step; the fsync of the parent then flushes the changed
    // folder entry.
    temp.rename_to(item.name);
    ::fsync(item.parent.get());
}

void replace_text_file(Machine& machine, std::string_view path, std::string_view text, unsigned mode) {
    replace_file(machine, path, base::to_ansi(text, machine.code_page()), mode);
}

void create_folder(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "create_folder"), path);
    const Located item = locate(machine, path);
    // A drive root always exists, so creating one raises 58.
    if (item.drive_root) fail(errors::file_already_exists);
    // The look-up and the creation are one step under the folder's lock.
    const NameCreationLock lock(item.parent.get());
    // The look-up uses the name as the caller gave it, and the folder is made under that same
    // name; any entry found, file or folder, raises 58.
    if (find_entry(item.parent.get(), item.given)) fail(errors::file_already_exists);
    if (::mkdirat(item.parent.get(), item.given.c_str(), 0755) != 0) fail_errno(errno);
}

void delete_file(Machine& machine, std::string_view path, bool force) {
    check(machine, fault_point("fs", "delete"), path);
    const Located item = locate(machine, path);
    // A drive root is never a file, so it raises 53 just like a missing item.
    if (item.drive_root) fail(base::errors::file_not_found);
    delete_entry(item.parent.get(), item.name, force);
}

void remove_folder(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "remove_folder"), path);
    const Located item = locate(machine, path);
    // A drive root can never be removed and raises 70.
    if (item.drive_root) fail(errors::permission_denied);
    remove_folder_entry(item.parent.get(), item.name);
}

uint32_t attributes(Machine& machine, std::string_view path) {
    check(machine, fault_point("fs", "attributes"), path);
    const Located item = locate(machine, path);
    const auto st = stat_item(item);
    if (!st) fail(base::errors::file_not_found);
    // A link reports only alias; its marks are never read.
    if (S_ISLNK(st->st_mode)) return attribute::alias;
    if (!S_ISDIR(st->st_mode) && !S_ISREG(st->st_mode)) return attribute::normal;
    const uint32_t marks = read_marks(item.parent.get(), item.name, item.drive_root);
    // A folder adds the directory bit: a read-only folder (1) reports 17.
    return S_ISDIR(st->st_mode) ? marks | attribute::directory : marks;
}

void set_attributes(Machine& machine, std::string_view path, uint32_t marks) {
    check(machine, fault_point("fs", "set_attributes"), path);
    const Located item = locate(machine, path);
    // Only a drive root is followed, since it may be a link to a mounted drive; for any other link
    // set_entry_marks does nothing.
    set_entry_marks(item.parent.get(), item.name, marks, item.drive_root);
}

namespace detail {

void delete_entry(int folder_fd, const std::string& name, bool force) {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW stats a link itself, so the link is unlinked and not its target; a
    // missing item or a folder raises 53.
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        fail(base::errors::file_not_found);
    // Only a regular file is checked for read-only; a link or special file is deleted whatever
    // force says.
    if (S_ISREG(st.st_mode) && !force && (read_marks(folder_fd, name) & attribute::read_only))
        fail(errors::permission_denied);
    if (::unlinkat(folder_fd, name.c_str(), 0) != 0) fail_errno(errno);
}

void remove_folder_entry(int folder_fd, const std::string& name) {
    struct stat st;
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        fail(base::errors::path_not_found);
    if (read_marks(folder_fd, name) & attribute::read_only) fail(errors::permission_denied);
    if (::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR) != 0) {
        // A non-empty folder can fail with either ENOTEMPTY or EEXIST, so both map to 75.
        if (errno == ENOTEMPTY || errno == EEXIST) fail(errors::path_file_access);
        fail_errno(errno);
    }
}

void set_entry_marks(int folder_fd, const std::string& name, uint32_t marks, bool follow) {
    struct stat st;
    if (::fstatat(folder_fd, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        fail(base::errors::file_not_found);
    // A link that is not followed, or a special file, returns without touching any marks.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;
    write_marks(folder_fd, name, marks, follow);
}

}  // namespace detail

}  // namespace vestra::platform::fs
