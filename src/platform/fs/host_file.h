#pragma once
// Files of the host itself (the component folder), outside the emulated drives.
#include <filesystem>
#include <optional>
#include <string>

namespace vestra::platform::fs {

// The whole file's bytes; nullopt when it does not exist. Other read failures raise.
std::optional<std::string> read_host_file(const std::filesystem::path& path);

}  // namespace vestra::platform::fs
