#pragma once
// Inside the fs layer: the directory quotas a write must stay within. A ledger
// learns the usage of each quota folder once (one walk) and then keeps count of
// what the operation adds, so a tree copy costs one walk per quota, not one per file.
// It also remembers which quotas cover each folder it was asked about, so a run
// of writes asks the store once per folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::platform::fs::detail {

class QuotaLedger {
public:
    explicit QuotaLedger(machine::Machine& machine) : machine_(machine) {}

    // Adds `growth` bytes (negative when a file shrinks) inside `host_folder`;
    // raises "Disk full" and counts nothing when that would take a folder under
    // a quota past its limit. Quotas that also cover `moved_from` gain nothing
    // (a move within them).
    void charge(const std::filesystem::path& host_folder, int64_t growth,
                const std::filesystem::path& moved_from = {});
    // Whether any quota covers the folder (so a caller can skip sizing a tree).
    bool covered(const std::filesystem::path& host_folder);

private:
    struct Account {
        int64_t limit;
        int64_t usage;
    };
    const std::vector<quota::DirectoryQuota>& covering(const std::filesystem::path& host_folder);

    machine::Machine& machine_;
    std::map<std::string, Account> accounts_;
    std::map<std::filesystem::path, std::vector<quota::DirectoryQuota>> covering_;
};

}  // namespace vestra::platform::fs::detail
