// Copies and moves of files and folder trees; never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/attribute_marks.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_entries.h"
#include "platform/fs/paths.h"
#include "platform/fs/quota_ledger.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"
#include "platform/fs/tree_walk.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;
using ::vestra::platform::machine::FaultPoint;
using namespace detail;
namespace stdfs = std::filesystem;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void check(Machine& machine, FaultPoint point, std::string_view from, std::string_view to) {
    machine.check_fault(point, from);
    machine.check_fault(point, to);
}

// The target of a copy or move: a text ending in a separator names an existing
// folder that receives the item under its own name.
Located target(Machine& machine, std::string_view to, const std::string& name) {
    if (!ends_with_separator(to)) return locate(machine, to);
    const auto folder = stat_item(locate(machine, to));
    if (!folder || !S_ISDIR(folder->st_mode)) fail(base::errors::path_not_found);
    return locate(machine, std::string(to) + name);
}

bool lies_in(const stdfs::path& path, const stdfs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// One file from an open folder into another, as `to_name` or the entry of that
// name in any case; `to_host` is the host path of the target folder (for its quotas).
void copy_file_at(int from_dir, const std::string& from_name, int to_dir, const std::string& to_name,
                  const stdfs::path& to_host, bool overwrite, QuotaLedger& ledger) {
    Fd source(::openat(from_dir, from_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!source.valid()) fail(base::errors::file_not_found);
    struct stat st;
    if (::fstat(source.get(), &st) != 0) fail_errno(errno);
    if (!S_ISREG(st.st_mode)) fail(base::errors::file_not_found);
    int64_t old_size = 0;
    struct stat existing;
    const std::string held = find_entry(to_dir, to_name).value_or(to_name);
    if (::fstatat(to_dir, held.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) fail(errors::permission_denied);
        if (!overwrite) fail(errors::file_already_exists);
        if (S_ISREG(existing.st_mode)) {
            if (same_entry(st, existing)) return;
            if (read_marks(to_dir, held) & attribute::read_only) fail(errors::permission_denied);
            old_size = existing.st_size;
        }
    }
    const int64_t growth = st.st_size - old_size;
    ledger.charge(to_host, growth);
    try {
        TempFile temp(to_dir);
        temp.copy_from(source.get());
        temp.finish(st.st_mode, read_marks(source.get()), false);
        put_in_place(to_dir, temp, to_name);
    } catch (const base::Error&) {
        if (growth > 0) ledger.charge(to_host, -growth);
        throw;
    }
}

// Copies the files and subfolders of one open folder into another. A name the
// target folder holds in another letter case when the item is put there is that
// item: its file is replaced (keeping its name), its folder merged into.
void copy_tree(int from_fd, int to_fd, const stdfs::path& to_host, bool overwrite, QuotaLedger& ledger) {
    for (const std::string& name : folder_names(from_fd)) {
        struct stat st;
        if (::fstatat(from_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        if (is_temp_name(name)) continue;  // another writer's file, not in place yet
        // Windows could not hold the copy (nor the source): the copy fails here.
        if (!windows_name(name)) fail(errors::path_file_access);
        if (S_ISREG(st.st_mode)) {
            copy_file_at(from_fd, name, to_fd, name, to_host, overwrite, ledger);
            continue;
        }
        Fd from_sub(::openat(from_fd, name.c_str(), kFolderFlags));
        if (!from_sub.valid()) fail_errno(errno);
        bool made = false;
        const std::string to_name = find_or_make_folder(to_fd, name, made);
        if (made) write_marks(to_fd, to_name, read_marks(from_sub.get()));
        Fd to_sub(::openat(to_fd, to_name.c_str(), kFolderFlags));
        if (!to_sub.valid()) fail(errno == ENOTDIR ? errors::file_already_exists : base::errors::path_not_found);
        copy_tree(from_sub.get(), to_sub.get(), to_host / to_name, overwrite, ledger);
    }
}

// Source of a move or folder copy: a folder (never a link, never a drive root
// for a move).
Located source_folder(Machine& machine, std::string_view from) {
    Located item = locate(machine, from);
    const auto st = stat_item(item);
    if (!st || !S_ISDIR(st->st_mode)) fail(base::errors::path_not_found);
    return item;
}

void rename_new(const Located& from, const Located& to) {
    if (::renameat2(from.parent.get(), from.name.c_str(), to.parent.get(), to.name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EXDEV) fail(errors::permission_denied);
        fail_errno(errno);
    }
}

// A move whose target is the source itself: only a change of letter case.
bool renamed_in_place(const Located& from, const struct stat& from_st, const Located& to) {
    const auto existing = stat_item(to);
    if (!existing) return false;
    if (!same_entry(from_st, *existing)) fail(errors::file_already_exists);
    if (to.given != from.name &&
        ::renameat(from.parent.get(), from.name.c_str(), to.parent.get(), to.given.c_str()) != 0)
        fail_errno(errno);
    return true;
}

}  // namespace

void copy_file(Machine& machine, std::string_view from, std::string_view to, bool overwrite) {
    check(machine, fault_point("fs", "copy"), from, to);
    const Located source = locate(machine, from);
    const Located dest = target(machine, to, source.name);
    QuotaLedger ledger(machine);
    copy_file_at(source.parent.get(), source.name, dest.parent.get(), dest.given, dest.host.parent_path(), overwrite,
                 ledger);
}

void copy_folder(Machine& machine, std::string_view from, std::string_view to, bool overwrite) {
    check(machine, fault_point("fs", "copy"), from, to);
    const Located source = source_folder(machine, from);
    const Located dest = target(machine, to, source.name);
    // Into itself, or merged into a folder that holds it (whose copy would land
    // on the source): refused before anything is written.
    if (lies_in(dest.host, source.host) || lies_in(source.host, dest.host)) fail(errors::permission_denied);
    Fd from_fd = open_folder(source);
    if (!from_fd.valid()) fail_errno(errno);
    const auto st = stat_item(dest);
    if (st && !S_ISDIR(st->st_mode)) fail(errors::file_already_exists);
    if (!st) {
        if (::mkdirat(dest.parent.get(), dest.name.c_str(), 0755) != 0) fail_errno(errno);
        write_marks(dest.parent.get(), dest.name, read_marks(from_fd.get()));
    }
    Fd to_fd = open_folder(dest);
    if (!to_fd.valid()) fail_errno(errno);
    QuotaLedger ledger(machine);
    copy_tree(from_fd.get(), to_fd.get(), dest.host, overwrite, ledger);
}

void move_file(Machine& machine, std::string_view from, std::string_view to) {
    check(machine, fault_point("fs", "move"), from, to);
    const Located source = locate(machine, from);
    const auto st = stat_item(source);
    if (!st || !S_ISREG(st->st_mode)) fail(base::errors::file_not_found);
    const Located dest = target(machine, to, source.name);
    if (renamed_in_place(source, *st, dest)) return;
    QuotaLedger(machine).charge(dest.host.parent_path(), st->st_size, source.host);
    rename_new(source, dest);
}

void move_folder(Machine& machine, std::string_view from, std::string_view to) {
    check(machine, fault_point("fs", "move"), from, to);
    const Located source = source_folder(machine, from);
    if (source.drive_root) fail(errors::permission_denied);
    const auto st = stat_item(source);
    const Located dest = target(machine, to, source.name);
    if (renamed_in_place(source, *st, dest)) return;
    if (lies_in(dest.host, source.host)) fail(errors::permission_denied);
    QuotaLedger ledger(machine);
    if (ledger.covered(dest.host.parent_path())) {
        FolderUsage usage;
        Fd folder = open_folder(source);
        if (!folder.valid()) fail_errno(errno);
        add_folder_usage(std::move(folder), 0, true, usage);
        ledger.charge(dest.host.parent_path(), static_cast<int64_t>(usage.bytes), source.host);
    }
    rename_new(source, dest);
}

}  // namespace vestra::platform::fs
