/*
 * Implements the disk quota control over two store tables: per-drive, per-SID entries with a limit
 * and threshold, and a per-drive quota state. A DiskQuotaControl must be initialized on a volume
 * before its user calls; it hands out QuotaUser values that hold a copy of one entry's row plus
 * the drive and SID needed to write it back. Each operation checks its fault point first, and
 * failures are raised through one mapping from error numbers to messages.
 */
#include "platform/quota/volume_quota.h"

#include <cctype>
#include <cmath>

#include "base/error.h"
#include "platform/winnt/account_store.h"

namespace vestra::platform::quota {

using ::vestra::platform::machine::fault_point;
using ::vestra::platform::machine::FaultPoint;
using machine::Machine;
using machine::Store;

namespace {

Store& migrated(Machine& machine) {
    machine.store().migrate("volume_quotas", {
        "CREATE TABLE volume_quota_entries (drive TEXT NOT NULL, sid TEXT NOT NULL, account TEXT NOT NULL,"
        " quota_limit INTEGER NOT NULL, quota_threshold INTEGER NOT NULL, PRIMARY KEY(drive, sid))",
        "CREATE TABLE volume_quota_settings (drive TEXT PRIMARY KEY, state INTEGER NOT NULL)",
    });
    return machine.store();
}

// Drives are stored lower-case, so 'D' and 'd' address the same rows.
std::string drive_key(char drive) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(drive))));
}

// Any number not listed, invalid_argument itself included, is raised as invalid_argument with its
// message.
[[noreturn]] void raise(int32_t number) {
    switch (number) {
        case errors::path_not_found: throw base::Error(number, "The system cannot find the path specified.");
        case errors::access_denied: throw base::Error(number, "Access is denied.");
        case errors::not_ready: throw base::Error(number, "The device is not ready.");
        case errors::no_such_user: throw base::Error(number, "The specified account does not exist.");
        case errors::none_mapped:
            throw base::Error(number, "No mapping between account names and security IDs was done.");
        default: throw base::Error(errors::invalid_argument, "The parameter is incorrect.");
    }
}

}  // namespace

QuotaUser::QuotaUser(Machine& machine, char drive, std::string sid, std::string account, int64_t limit,
                     int64_t threshold)
    : machine_(&machine), drive_(drive), sid_(std::move(sid)), account_(std::move(account)), limit_(limit),
      threshold_(threshold) {}

void QuotaUser::set(const char* column, FaultPoint point, double bytes, int64_t& field) {
    machine_->check_fault(point, account_);
    // The negated test also rejects NaN; 9.2e18 stays below the largest int64, so the cast that
    // follows cannot overflow. Example: 1536.9 passes and is stored as 1536.
    if (!(bytes >= static_cast<double>(kNoLimit)) || bytes >= 9.2e18) raise(errors::invalid_argument);
    const auto value = static_cast<int64_t>(std::trunc(bytes));
    Store& store = migrated(*machine_);
    store.prepare(std::string("UPDATE volume_quota_entries SET ") + column + " = ? WHERE drive = ? AND sid = ?")
        .bind(1, value)
        .bind(2, drive_key(drive_))
        .bind(3, sid_)
        .run();
    // No row changed means the entry was deleted after this QuotaUser was made; the cached field
    // is then left as it was.
    if (store.changes() != 1) raise(errors::no_such_user);
    field = value;
}

void QuotaUser::set_quota_limit(double bytes) { set("quota_limit", fault_point("quota", "QuotaLimit"), bytes, limit_); }

void QuotaUser::set_quota_threshold(double bytes) { set("quota_threshold", fault_point("quota", "QuotaThreshold"), bytes, threshold_); }

DiskQuotaControl::DiskQuotaControl(Machine& machine) : machine_(machine) {
    machine_.check_fault(fault_point("quota", "create"), kDiskQuotaProgId);
}

void DiskQuotaControl::initialize(std::string_view volume, bool read_write) {
    machine_.check_fault(fault_point("quota", "Initialize"), volume);
    // Cleared first, so a failed initialize leaves the control unopened and later calls raise
    // not_ready.
    drive_ = 0;
    // Only a three-character root such as "D:\" or "d:/" on a drive the machine has geometry for
    // passes; "D:" or "D:\web" do not.
    if (volume.size() != 3 || volume[1] != ':' || (volume[2] != '\\' && volume[2] != '/') ||
        !std::isalpha(static_cast<unsigned char>(volume[0])) || !machine_.drive_geometry(volume[0]))
        raise(errors::path_not_found);
    drive_ = volume[0];
    read_write_ = read_write;
}

void DiskQuotaControl::need_volume(bool write) const {
    if (!drive_) raise(errors::not_ready);
    if (write && !read_write_) raise(errors::access_denied);
}

std::string DiskQuotaControl::sid_of(std::string_view account) const {
    const auto found = winnt::find_account(machine_, account);
    if (!found) raise(errors::none_mapped);
    return found->sid;
}

QuotaUser DiskQuotaControl::add_user(std::string_view account) {
    machine_.check_fault(fault_point("quota", "AddUser"), account);
    need_volume(true);
    const std::string sid = sid_of(account);
    // An existing entry for the SID is kept with its limits; entries are keyed by SID, so another
    // spelling of the same account reuses the row and keeps its first spelling.
    migrated(machine_)
        .prepare("INSERT INTO volume_quota_entries(drive, sid, account, quota_limit, quota_threshold)"
                 " VALUES(?, ?, ?, ?, ?) ON CONFLICT(drive, sid) DO NOTHING")
        .bind(1, drive_key(drive_))
        .bind(2, sid)
        .bind(3, account)
        .bind(4, kNoLimit)
        .bind(5, kNoLimit)
        .run();
    // The entry is read back through find_user, which also checks the FindUser fault point and
    // needs the volume open.
    return find_user(account);
}

QuotaUser DiskQuotaControl::find_user(std::string_view account) {
    machine_.check_fault(fault_point("quota", "FindUser"), account);
    need_volume(false);
    const std::string sid = sid_of(account);
    auto q = migrated(machine_).prepare(
        "SELECT account, quota_limit, quota_threshold FROM volume_quota_entries WHERE drive = ? AND sid = ?");
    q.bind(1, drive_key(drive_)).bind(2, sid);
    if (!q.step()) raise(errors::no_such_user);
    // The account name comes from the row, so it is the spelling stored when the entry was added.
    return QuotaUser(machine_, drive_, sid, q.text(0), q.integer(1), q.integer(2));
}

void DiskQuotaControl::delete_user(const QuotaUser& user) {
    machine_.check_fault(fault_point("quota", "DeleteUser"), user.account());
    need_volume(true);
    Store& store = migrated(machine_);
    // The row is chosen by the user's own drive and SID, while the access check above uses this
    // control's volume.
    store.prepare("DELETE FROM volume_quota_entries WHERE drive = ? AND sid = ?")
        .bind(1, drive_key(user.drive_))
        .bind(2, user.sid_)
        .run();
    if (store.changes() != 1) raise(errors::no_such_user);
}

int volume_quota_state(Machine& machine, char drive) {
    auto q = migrated(machine).prepare("SELECT state FROM volume_quota_settings WHERE drive = ?");
    q.bind(1, drive_key(drive));
    // A drive with no stored setting reads as 0, off.
    return q.step() ? static_cast<int>(q.integer(0)) : 0;
}

void set_volume_quota_state(Machine& machine, char drive, int state) {
    if (state < 0 || state > 2) raise(errors::invalid_argument);
    // An upsert: the first set makes the drive's row, later ones replace its state.
    migrated(machine)
        .prepare("INSERT INTO volume_quota_settings(drive, state) VALUES(?, ?)"
                 " ON CONFLICT(drive) DO UPDATE SET state = excluded.state")
        .bind(1, drive_key(drive))
        .bind(2, state)
        .run();
}

std::vector<QuotaEntry> volume_quota_entries(Machine& machine, char drive) {
    std::vector<QuotaEntry> entries;
    auto q = migrated(machine).prepare(
        "SELECT account, sid, quota_limit, quota_threshold FROM volume_quota_entries WHERE drive = ? ORDER BY account");
    q.bind(1, drive_key(drive));
    while (q.step()) entries.push_back({q.text(0), q.text(1), q.integer(2), q.integer(3)});
    return entries;
}

}  // namespace vestra::platform::quota
