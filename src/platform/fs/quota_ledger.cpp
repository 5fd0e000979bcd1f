#include "platform/fs/quota_ledger.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/resolve.h"
#include "platform/fs/tree_walk.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::platform::fs::detail {
namespace stdfs = std::filesystem;

namespace {

bool lies_in(const stdfs::path& path, const stdfs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

}  // namespace

const std::vector<quota::DirectoryQuota>& QuotaLedger::covering(const stdfs::path& host_folder) {
    auto it = covering_.find(host_folder);
    if (it == covering_.end()) it = covering_.emplace(host_folder, quota::quotas_covering(machine_, host_folder)).first;
    return it->second;
}

bool QuotaLedger::covered(const stdfs::path& host_folder) { return !covering(host_folder).empty(); }

void QuotaLedger::charge(const stdfs::path& host_folder, int64_t growth, const stdfs::path& moved_from) {
    std::vector<Account*> touched;
    for (const auto& quota : covering(host_folder)) {
        if (!moved_from.empty() && lies_in(moved_from, machine_.root() / quota.folder)) continue;
        auto it = accounts_.find(quota.folder);
        if (it == accounts_.end()) {
            FolderUsage usage;
            Fd folder = open_machine_folder(machine_, quota.folder);
            if (folder.valid()) add_folder_usage(std::move(folder), 0, true, usage);
            it = accounts_.emplace(quota.folder, Account{quota.limit, static_cast<int64_t>(usage.bytes)}).first;
        }
        if (growth > 0 && it->second.usage + growth > it->second.limit) fail(errors::disk_full);
        touched.push_back(&it->second);
    }
    for (Account* account : touched) account->usage += growth;
}

}  // namespace vestra::platform::fs::detail
