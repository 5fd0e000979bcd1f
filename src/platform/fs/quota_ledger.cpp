/*
 * Keeps shared byte counts for directory quotas in files under the machine's locks folder, one
 * file per quota folder, named by a hash of the folder text. A charge finds the quotas covering a
 * host folder (cached per ledger, sorted by folder), opens each count file once, and locks every
 * one of them with flock before anything is written. Each count is read, or found by walking the
 * folder on this ledger's first charge there, and checked against its limit. Only when every quota
 * passes are the new counts written, so a refusal changes no count.
 */
#include "platform/fs/quota_ledger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/resolve.h"
#include "platform/fs/tree_walk.h"
#include "platform/machine/machine_key_lock.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::platform::fs::detail {
namespace stdfs = std::filesystem;

namespace {

// Component-wise prefix test: a path equal to the folder lies in it, and an empty folder holds
// every path.
bool lies_in(const stdfs::path& path, const stdfs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// The count file held locked while a charge reads and changes it: a lock of
// the machine's locks folder that is never removed, so taking it costs no
// file made or deleted. Waits at most "lock_wait_seconds", as named locks do.
class CountLock {
public:
    // First a non-blocking try; under contention it polls with pauses of 1, 2, 4, 8, 16 ms and
    // then 20 ms each, until lock_wait_seconds have passed.
    CountLock(machine::Machine& machine, int fd) : fd_(fd) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(machine.count_setting("lock_wait_seconds"));
        auto pause = std::chrono::milliseconds(1);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK and EINTR mean retry; any other error is raised through fail_errno.
            if (errno != EWOULDBLOCK && errno != EINTR) fail_errno(errno);
            if (std::chrono::steady_clock::now() >= deadline)
                throw base::Error(machine::kLockNotTaken, "Another call holds the lock of this item; try again later.");
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }
    // Only unlocks; the descriptor belongs to the Account and stays open for later charges.
    ~CountLock() { ::flock(fd_, LOCK_UN); }
    CountLock(const CountLock&) = delete;
    CountLock& operator=(const CountLock&) = delete;

private:
    int fd_;
};

stdfs::path usage_file(machine::Machine& machine, const std::string& quota_folder) {
    // A 64-bit hash of the folder's bytes (xor each byte, then multiply), so every process derives
    // the same file name for one quota folder.
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : quota_folder) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[40];
    std::snprintf(name, sizeof name, "quota-%016llx.usage", static_cast<unsigned long long>(hash));
    return machine.root() / "locks" / name;
}

int64_t read_usage(int fd) {
    int64_t usage = 0;
    // A short read counts as 0, as with a count file just created and still empty.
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
        // quotas_covering is asked once per host folder for this ledger's life; later charges
        // reuse the sorted list.
        auto quotas = quota::quotas_covering(machine_, host_folder);
        // Locks are always taken in this order, so two writers never wait on each other.
        std::sort(quotas.begin(), quotas.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
        it = covering_.emplace(host_folder, std::move(quotas)).first;
    }
    return it->second;
}

QuotaLedger::Account& QuotaLedger::account(const std::string& quota_folder) {
    // operator[] inserts an empty Account on first use; its count file is then opened once and
    // kept open.
    Account& account = accounts_[quota_folder];
    if (!account.usage.valid()) {
        const stdfs::path file = usage_file(machine_, quota_folder);
        if (::mkdir(file.parent_path().c_str(), 0700) != 0 && errno != EEXIST) fail_errno(errno);
        // O_NOFOLLOW refuses a count file that is a link; O_CREAT makes an empty file, which reads
        // as 0.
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
    // Every lock is held until the function returns, so no count is written until all quotas have
    // been checked.
    std::vector<std::unique_ptr<CountLock>> locks;
    std::vector<std::pair<Account*, int64_t>> usages;
    for (const auto* quota : charged) {
        Account& a = account(quota->folder);
        locks.push_back(std::make_unique<CountLock>(machine_, a.usage.get()));
        // walked belongs to this ledger's Account, so each ledger re-walks the disk once per
        // quota, under the lock, before it trusts the shared count.
        const int64_t usage = a.walked ? read_usage(a.usage.get()) : walk_usage(machine_, quota->folder);
        // Only growth can fail: limit 100, usage 90, growth 20 gives 110 > 100, so "Disk full" is
        // raised.
        if (growth > 0 && usage + growth > quota->limit) fail(errors::disk_full);
        usages.emplace_back(&a, usage);
    }
    for (auto& [a, usage] : usages) {
        // Negative growth is clamped at zero: usage 5 with growth -8 is stored as 0.
        write_usage(a->usage.get(), std::max<int64_t>(0, usage + growth));
        a->walked = true;
    }
}

}  // namespace vestra::platform::fs::detail
