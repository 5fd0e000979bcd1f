#include "platform/fs/quota_ledger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/resolve.h"
#include "platform/fs/tree_walk.h"
#include "platform/machine/named_lock.h"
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

// The lock key and count file of a quota folder ("drives/d/web/user1").
std::string lock_key(const std::string& quota_folder) { return "quota " + quota_folder; }

stdfs::path usage_file(machine::Machine& machine, const std::string& quota_folder) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : quota_folder) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[40];
    std::snprintf(name, sizeof name, "quota-%016llx.usage", static_cast<unsigned long long>(hash));
    return machine.root() / "locks" / name;
}

int64_t read_usage(int fd) {
    int64_t usage = 0;
    return ::pread(fd, &usage, sizeof usage, 0) == static_cast<ssize_t>(sizeof usage) ? usage : 0;
}

void write_usage(int fd, int64_t usage) {
    if (::pwrite(fd, &usage, sizeof usage, 0) != static_cast<ssize_t>(sizeof usage)) fail_errno(errno);
}

// The bytes of the files below the quota folder now; 0 when it is not there.
int64_t walk_usage(machine::Machine& machine, const std::string& quota_folder) {
    FolderUsage usage;
    Fd folder = open_machine_folder(machine, quota_folder);
    if (folder.valid()) add_folder_usage(std::move(folder), 0, true, usage);
    return static_cast<int64_t>(usage.bytes);
}

}  // namespace

const std::vector<quota::DirectoryQuota>& QuotaLedger::covering(const stdfs::path& host_folder) {
    auto it = covering_.find(host_folder);
    if (it == covering_.end()) {
        auto quotas = quota::quotas_covering(machine_, host_folder);
        // Locks are always taken in this order, so two writers never wait on each other.
        std::sort(quotas.begin(), quotas.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
        it = covering_.emplace(host_folder, std::move(quotas)).first;
    }
    return it->second;
}

QuotaLedger::Account& QuotaLedger::account(const std::string& quota_folder) {
    Account& account = accounts_[quota_folder];
    if (!account.usage.valid()) {
        const stdfs::path file = usage_file(machine_, quota_folder);
        account.usage = Fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!account.usage.valid()) fail_errno(errno);
    }
    return account;
}

bool QuotaLedger::covered(const stdfs::path& host_folder) { return !covering(host_folder).empty(); }

void QuotaLedger::charge(const stdfs::path& host_folder, int64_t growth, const stdfs::path& moved_from) {
    std::vector<const quota::DirectoryQuota*> charged;
    for (const auto& quota : covering(host_folder))
        if (moved_from.empty() || !lies_in(moved_from, machine_.root() / quota.folder)) charged.push_back(&quota);
    if (charged.empty()) return;
    // The locks folder is made by the first lock; the count files lie beside the locks.
    std::vector<std::unique_ptr<machine::NamedLock>> locks;
    for (const auto* quota : charged) locks.push_back(std::make_unique<machine::NamedLock>(machine_, lock_key(quota->folder)));
    std::vector<std::pair<Account*, int64_t>> usages;
    for (const auto* quota : charged) {
        Account& a = account(quota->folder);
        const int64_t usage = a.walked ? read_usage(a.usage.get()) : walk_usage(machine_, quota->folder);
        if (growth > 0 && usage + growth > quota->limit) fail(errors::disk_full);
        usages.emplace_back(&a, usage);
    }
    for (auto& [a, usage] : usages) {
        write_usage(a->usage.get(), std::max<int64_t>(0, usage + growth));
        a->walked = true;
    }
}

}  // namespace vestra::platform::fs::detail
