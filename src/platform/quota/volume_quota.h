#pragma once
// The NTFS volume quota control ("Microsoft.DiskQuota.1"): per-account quota
// entries of a volume, kept in the machine's store per drive and account SID as
// Windows keeps them, and the volume's quota state. Errors are raised with the
// platform's numbers; fault rules of layer "quota": operation "create" (target
// the programmatic id), "Initialize" (target the volume text), "AddUser",
// "FindUser", "DeleteUser", "QuotaLimit", "QuotaThreshold" (target the account).
// Limits are recorded, not enforced on writes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::quota {

inline constexpr std::string_view kDiskQuotaProgId = "Microsoft.DiskQuota.1";

namespace errors {
inline constexpr int32_t path_not_found = static_cast<int32_t>(0x80070003);
inline constexpr int32_t access_denied = static_cast<int32_t>(0x80070005);
inline constexpr int32_t not_ready = static_cast<int32_t>(0x80070015);
inline constexpr int32_t invalid_argument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t no_such_user = static_cast<int32_t>(0x80070525);
inline constexpr int32_t none_mapped = static_cast<int32_t>(0x80070534);
}  // namespace errors

// "No limit" for a limit or a warning level.
inline constexpr int64_t kNoLimit = -1;

// One account's entry on one volume.
class QuotaUser {
public:
    const std::string& account() const { return account_; }
    int64_t quota_limit() const { return limit_; }
    int64_t quota_threshold() const { return threshold_; }
    // In bytes; a fraction is dropped; kNoLimit or more.
    void set_quota_limit(double bytes);
    void set_quota_threshold(double bytes);

private:
    friend class DiskQuotaControl;
    QuotaUser(machine::Machine& machine, char drive, std::string sid, std::string account, int64_t limit,
              int64_t threshold);
    void set(const char* column, machine::FaultPoint point, double bytes, int64_t& field);

    machine::Machine* machine_;
    char drive_;
    std::string sid_;
    std::string account_;
    int64_t limit_;
    int64_t threshold_;
};

class DiskQuotaControl {
public:
    explicit DiskQuotaControl(machine::Machine& machine);

    // Opens the quota information of the volume "D:\" (or "D:/").
    void initialize(std::string_view volume, bool read_write);
    // The account's entry, made (without limits) when it has none.
    QuotaUser add_user(std::string_view account);
    // The account's entry; raises when the account or its entry does not exist.
    QuotaUser find_user(std::string_view account);
    void delete_user(const QuotaUser& user);

private:
    void need_volume(bool write) const;
    std::string sid_of(std::string_view account) const;

    machine::Machine& machine_;
    char drive_ = 0;
    bool read_write_ = false;
};

// Win32_QuotaSetting State: 0 off, 1 tracked, 2 enforced.
int volume_quota_state(machine::Machine& machine, char drive);
void set_volume_quota_state(machine::Machine& machine, char drive, int state);

// The entries of a volume, for listings and tests.
struct QuotaEntry {
    std::string account;
    std::string sid;
    int64_t limit = kNoLimit;
    int64_t threshold = kNoLimit;
};
std::vector<QuotaEntry> volume_quota_entries(machine::Machine& machine, char drive);

}  // namespace vestra::platform::quota
