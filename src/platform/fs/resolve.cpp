/*
 * Turns Windows paths into open folders on the host, and maps system errors to Windows error
 * numbers. locate parses the path and opens the drive folder, following a link there. Each later
 * folder is opened from the previous descriptor with O_NOFOLLOW, trying the exact name first and
 * falling back to a case-free search. The last name is only looked up, so the item may not exist
 * yet. Callers then act through the parent descriptor and the matched name, using stat_item,
 * open_folder or their own openat calls. fail and fail_errno turn error numbers and errno values
 * into base::Error.
 */
#include "platform/fs/resolve.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/error.h"
#include "platform/fs/case_free_index.h"
#include "platform/fs/files.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"

namespace vestra::platform::fs::detail {
namespace stdfs = std::filesystem;

namespace {

// O_DIRECTORY together with O_NOFOLLOW makes opening fail when the entry is a link or not a
// folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The subfolder `name` of the open folder, matched without regard to case.
Fd open_subfolder(int folder_fd, const std::string& name, std::string& matched) {
    // The exact name is tried first; only ENOENT leads to the case-free search. Other failures,
    // such as a link or a file, give an invalid Fd with `matched` set to the name as given.
    int fd = ::openat(folder_fd, name.c_str(), kFolderFlags);
    if (fd < 0 && errno == ENOENT) {
        const auto entry = find_entry(folder_fd, name);
        if (!entry) return Fd();
        matched = *entry;
        fd = ::openat(folder_fd, matched.c_str(), kFolderFlags);
    } else {
        matched = name;
    }
    return Fd(fd);
}

}  // namespace

// Any number not listed becomes path_file_access; the number passed in is dropped.
void fail(int32_t number) {
    switch (number) {
        case base::errors::file_not_found: throw base::Error(number, "File not found");
        case base::errors::path_not_found: throw base::Error(number, "Path not found");
        case errors::file_already_exists: throw base::Error(number, "File already exists");
        case errors::permission_denied: throw base::Error(number, "Permission denied");
        case errors::disk_full: throw base::Error(number, "Disk full");
        default: throw base::Error(errors::path_file_access, "Path/File access error");
    }
}

// Each case ends in fail, which never returns, so no case falls through. ELOOP is what O_NOFOLLOW
// gives on a link, so a link on the way reads as "Path not found".
void fail_errno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP: fail(base::errors::path_not_found);
        case EEXIST: fail(errors::file_already_exists);
        case EACCES:
        case EPERM:
        case EROFS:
        case EBUSY:
        case ETXTBSY: fail(errors::permission_denied);
        case ENOSPC:
        case EDQUOT: fail(errors::disk_full);
        default: fail(errors::path_file_access);
    }
}

std::optional<std::string> find_entry(int folder_fd, const std::string& name) {
    struct stat st;
    // Exact match first, without following, so an existing link counts as an entry under its own
    // name.
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    return case_free_entry(folder_fd, name);
}

std::optional<std::string> find_entry(const stdfs::path& folder, const std::string& name) {
    // O_PATH opens the folder for lookups even when it cannot be listed.
    const Fd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    return find_entry(fd.get(), name);
}

bool windows_name(const std::string& name) {
    // A name is valid only if it parses back unchanged as one name: "a." is trimmed to "a", "x\y"
    // gives two names and ".." gives none, so all three fail.
    const auto parsed = parse_windows_path("A:\\" + name);
    return parsed && parsed->names.size() == 1 && parsed->names.front() == name;
}

std::vector<std::string> folder_names(int folder_fd) {
    // A fresh descriptor of "." gives the stream its own reading position, and closedir then
    // leaves the caller's folder_fd open.
    const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        fail_errno(err);
    }
    std::vector<std::pair<std::string, std::string>> keyed;  // upcased name, name
    for (;;) {
        // errno is reset so that a null from readdir can tell the end of the folder from an error.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") keyed.emplace_back(upcased_name(name), name);
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) fail_errno(err);
    // Pairs sort by upcased key first and original name second: "a" and "A" share a key, and "A"
    // comes before "a" in byte order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
}

Located locate(machine::Machine& machine, std::string_view windows_path) {
    const auto parsed = parse_windows_path(windows_path);
    if (!parsed) fail(base::errors::path_not_found);
    Located item;
    const stdfs::path drives = machine.root() / "drives";
    const std::string letter(1, parsed->drive);
    if (parsed->names.empty()) {
        // A drive root is addressed as its letter inside the drives folder, so it has a parent
        // like any other item.
        item.parent = Fd(::open(drives.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!item.parent.valid()) fail(base::errors::path_not_found);
        item.name = item.given = letter;
        item.host = drives / letter;
        item.drive_root = true;
        // A drive that is not there is no path: nothing may make it by accident.
        const auto st = stat_item(item);
        if (!st || !S_ISDIR(st->st_mode)) fail(base::errors::path_not_found);
        return item;
    }
    item.host = drives / letter;
    // The drive root itself may be a link (a drive mounted elsewhere).
    Fd folder(::open(item.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) fail(base::errors::path_not_found);
    // Every name but the last is opened as a folder, one step from the previous descriptor; the
    // last is only looked up.
    for (size_t i = 0; i + 1 < parsed->names.size(); ++i) {
        std::string matched;
        Fd next = open_subfolder(folder.get(), parsed->names[i], matched);
        if (!next.valid()) fail(base::errors::path_not_found);
        item.host /= matched;
        folder = std::move(next);
    }
    item.given = parsed->names.back();
    // The existing entry's case wins: for "D:\Web\A.txt" where "a.txt" exists, name is "a.txt" and
    // given stays "A.txt".
    item.name = find_entry(folder.get(), item.given).value_or(item.given);
    item.host /= item.name;
    item.parent = std::move(folder);
    return item;
}

std::optional<struct stat> stat_item(const Located& item) {
    struct stat st;
    // Flags of 0 follow a drive root that is a link; every other item is examined as the entry
    // itself.
    if (::fstatat(item.parent.get(), item.name.c_str(), &st, item.drive_root ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

Fd open_folder(const Located& item) {
    return Fd(::openat(item.parent.get(), item.name.c_str(), item.drive_root ? O_RDONLY | O_DIRECTORY | O_CLOEXEC
                                                                              : kFolderFlags));
}

Fd open_machine_folder(machine::Machine& machine, const stdfs::path& relative) {
    // "drives/<letter>" may be a link (a drive mounted elsewhere); below it none is followed.
    auto part = relative.begin();
    stdfs::path start = machine.root();
    // The first two components are opened following links; the rest go through kFolderFlags. For
    // "drives/d/www/x" the walk starts at root/drives/d and opens "www", then "x", without
    // following.
    for (int i = 0; i < 2 && part != relative.end(); ++i, ++part) start /= *part;
    Fd folder(::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (; folder.valid() && part != relative.end(); ++part)
        folder = Fd(::openat(folder.get(), part->c_str(), kFolderFlags));
    return folder;
}

}  // namespace vestra::platform::fs::detail
