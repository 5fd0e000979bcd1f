/*
 * Reads, writes and looks up files of the host, outside the emulated drives. Reads open without
 * blocking and check that the file is regular and within the limit. Writes go through
 * write_beside, which writes and flushes a temporary file in the same folder and then hands it to
 * a placing step. That step is a rename over the name for replace_host_file, and a link that
 * refuses an existing name for create_new_host_file. Errors carry the runtime's numbers from
 * host_file_error.
 */
#include "platform/fs/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;

base::Error host_file_error(int err) {
    switch (err) {
        case ENOENT: return {base::errors::file_not_found, "File not found"};
        case ENOTDIR:
        case ENAMETOOLONG: return {base::errors::path_not_found, "Path not found"};
        case EACCES:
        case EPERM: return {errors::permission_denied, "Permission denied"};
        default: return {errors::path_file_access, "Path/File access error"};
    }
}

std::optional<std::string> read_host_file(const std::filesystem::path& path, uint64_t limit) {
    // Non-blocking, so that a FIFO in the file's place never holds the caller.
    const detail::Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        // A missing file, or something that is not a folder on the way, counts as no file rather
        // than an error.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw host_file_error(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw host_file_error(errno);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    const auto too_large = [limit] {
        return base::Error(errors::path_file_access,
                           "Path/File access error (larger than " + std::to_string(limit) + " bytes)");
    };
    // This is checked before anything is read, so an oversized file costs no reads. The loop
    // checks again because the file can grow.
    if (static_cast<uint64_t>(st.st_size) > limit) throw too_large();
    std::string data;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw host_file_error(errno);
        }
        // It may have grown since it was measured.
        if (static_cast<uint64_t>(n) > limit - data.size()) throw too_large();
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

bool read_host_file_chunks(const std::filesystem::path& path, uint64_t limit, size_t chunk,
                           const std::function<void(const uint8_t* bytes, size_t size)>& take) {
    const detail::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) return false;
    struct stat st {};
    // Unlike read_host_file, a file of exactly `limit` bytes is refused here, and every failure
    // gives false instead of raising.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) >= limit) return false;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(chunk);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The loop ends only when read returns 0, so bytes added after the fstat are handed on
        // too.
        if (n == 0) return true;
        take(buffer.get(), static_cast<size_t>(n));
    }
}

std::optional<std::filesystem::path> find_host_entry(const std::filesystem::path& folder, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto entry = detail::find_entry(folder, std::string(name));
    if (!entry) return std::nullopt;
    return folder / *entry;
}

bool host_file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

// Writes the bytes, flushed, to a temporary file beside `path`, then lets `place`
// put it under the file's name (true when it did).
template <typename Place>
bool write_beside(machine::Machine& machine, const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                  Place place) {
    // A bare name such as "x.txt" has an empty parent, so the current folder is used.
    const std::filesystem::path folder_path = path.parent_path().empty() ? "." : path.parent_path();
    const detail::Fd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) detail::fail_errno(errno);
    // The temporary file lies in the target's own folder, so the rename or link stays within one
    // file system.
    detail::TempFile temp(folder.get());
    temp.write(bytes);
    temp.finish(mode, 0, true);
    // A fault here leaves the old file whole: the torn write a test simulates.
    machine.check_fault(fault_point("fs", "write"), path.string());
    const bool placed = place(temp, path.filename().string());
    // The folder is flushed so that the new name itself survives a crash; this is skipped when
    // nothing was placed.
    if (placed) ::fsync(folder.get());
    return placed;
}

}  // namespace

void replace_host_file(machine::Machine& machine, const std::filesystem::path& path, std::string_view bytes,
                       unsigned mode) {
    write_beside(machine, path, bytes, mode, [](detail::TempFile& temp, const std::string& name) {
        temp.rename_to(name);
        return true;
    });
}

bool create_new_host_file(machine::Machine& machine, const std::filesystem::path& path, std::string_view bytes,
                          unsigned mode) {
    return write_beside(machine, path, bytes, mode,
                        [](detail::TempFile& temp, const std::string& name) { return temp.link_as(name); });
}

}  // namespace vestra::platform::fs
