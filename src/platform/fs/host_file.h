#pragma once
// Files of the host itself (the component folder), outside the emulated drives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// The whole file's bytes; nullopt when it does not exist or is no regular file (a
// folder, a device). Other failures raise with the runtime's numbers (70
// permission denied, 76 a folder on the way unusable, 75 any other), and so does
// a file of more than `limit` bytes, before any of it is read. No host path is
// named in the error: callers name the file as their users know it.
std::optional<std::string> read_host_file(const std::filesystem::path& path,
                                          uint64_t limit = std::numeric_limits<uint64_t>::max());
// The runtime's error for a failed host file call with this errno.
base::Error host_file_error(int err);
// Replaces the file whole: written and flushed beside it, then renamed over it,
// so a reader or a crash never leaves it half written. Fault rule: layer "fs",
// operation "write", target the host path, checked before the rename.
void replace_host_file(machine::Machine& machine, const std::filesystem::path& path, std::string_view bytes,
                       unsigned mode);
// Creates the file holding `bytes` unless an entry of that name exists (false,
// nothing touched). Same fault rule as replace_host_file.
bool create_new_host_file(machine::Machine& machine, const std::filesystem::path& path, std::string_view bytes,
                          unsigned mode);

// The entry of `folder` whose name is `name` as Windows compares names (exact
// first, else the first of those that differ in case only); nullopt when there
// is none or the folder cannot be read.
std::optional<std::filesystem::path> find_host_entry(const std::filesystem::path& folder, std::string_view name);

// Hands a regular file's bytes to `take`, up to `chunk` bytes at a time, to its
// end (not to the size seen at the start). A link is not followed and a FIFO never
// holds the caller. False when the file cannot be opened or read, is no regular
// file or holds `limit` bytes or more when opened; what `take` raises passes.
bool read_host_file_chunks(const std::filesystem::path& path, uint64_t limit, size_t chunk,
                           const std::function<void(const uint8_t* bytes, size_t size)>& take);

// Whether the path is a regular file (a link to one is followed: the host's own files).
bool host_file_exists(const std::filesystem::path& path);

}  // namespace vestra::platform::fs
