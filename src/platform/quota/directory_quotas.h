#pragma once
// Directory quotas of the file server's resource manager, kept in the machine's
// store: one hard limit per folder. dirquota.exe manages them; the fs layer
// refuses writes past them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::quota {

struct DirectoryQuota {
    std::string folder;        // host path below the machine root, "drives/d/web/user1"
    std::string windows_path;  // the folder as Windows names it, "D:\web\user1"
    int64_t limit = 0;         // bytes
};

// Each raises nothing for a quota that is there or not; the result says.
bool add_directory_quota(machine::Machine& machine, const DirectoryQuota& quota);          // false: exists
bool set_directory_quota_limit(machine::Machine& machine, const std::string& folder, int64_t limit);  // false: none
bool delete_directory_quota(machine::Machine& machine, const std::string& folder);          // false: none
std::optional<DirectoryQuota> find_directory_quota(machine::Machine& machine, const std::string& folder);
// The same, with the folder's names matched without regard to case as Windows
// matches them, so that the quota of a folder that is gone can still be named in
// any case. Reads only the rows below the folder's parent.
std::optional<DirectoryQuota> find_directory_quota_any_case(machine::Machine& machine, const std::string& folder);
std::vector<DirectoryQuota> list_directory_quotas(machine::Machine& machine);

// The quotas on `host_folder` (an absolute host path) and on every folder above it.
std::vector<DirectoryQuota> quotas_covering(machine::Machine& machine, const std::filesystem::path& host_folder);

}  // namespace vestra::platform::quota
