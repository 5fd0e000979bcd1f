#pragma once
// Inside the fs layer: the directory quotas a write must stay within. The usage
// of each quota folder is one count that every process sees, kept in the
// machine's locks folder (out of every site owner's reach) and read and changed
// only under a lock of that count file, so writers at once never
// pass a limit by more than what each has in hand. A ledger walks each quota
// folder once (the first time it charges there) and sets the count to what is
// on disk; from then on every writer's charges move the count, so a tree copy
// costs one walk per quota, not one per file. It also remembers which quotas
// cover each folder it was asked about, so a run of writes asks the store once
// per folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/fd.h"
#include "platform/machine/machine.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::platform::fs::detail {

class QuotaLedger {
public:
    explicit QuotaLedger(machine::Machine& machine) : machine_(machine) {}

    // Adds `growth` bytes (negative when a file shrinks or a charge is given
    // back) inside `host_folder`; raises "Disk full" and counts nothing when
    // that would take a folder under a quota past its limit. Quotas that also
    // cover `moved_from` gain nothing (a move within them). A count whose lock
    // cannot be taken raises (machine::kLockNotTaken): nothing is written unchecked.
    void charge(const std::filesystem::path& host_folder, int64_t growth,
                const std::filesystem::path& moved_from = {});
    // Whether any quota covers the folder (so a caller can skip sizing a tree).
    bool covered(const std::filesystem::path& host_folder);

private:
    struct Account {
        Fd usage;  // the shared count: 8 bytes, the usage in bytes
        bool walked = false;
    };
    const std::vector<quota::DirectoryQuota>& covering(const std::filesystem::path& host_folder);
    Account& account(const std::string& quota_folder);

    machine::Machine& machine_;
    std::map<std::string, Account> accounts_;
    std::map<std::filesystem::path, std::vector<quota::DirectoryQuota>> covering_;
};

}  // namespace vestra::platform::fs::detail
