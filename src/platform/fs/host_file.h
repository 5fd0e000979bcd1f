#pragma once
// Files of the host itself (the component folder), outside the emulated drives.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::platform::fs {

// The whole file's bytes; nullopt when it does not exist. Other read failures raise.
std::optional<std::string> read_host_file(const std::filesystem::path& path);

// The entry of `folder` whose name is `name` as Windows compares names (exact
// first, else the first of those that differ in case only); nullopt when there
// is none or the folder cannot be read.
std::optional<std::filesystem::path> find_host_entry(const std::filesystem::path& folder, std::string_view name);

// Whether the path is a regular file (a link to one is followed: the host's own files).
bool host_file_exists(const std::filesystem::path& path);

}  // namespace vestra::platform::fs
