#pragma once
// The local accounts database of the machine (what Windows keeps in its SAM):
// users, groups and the well-known accounts, each with its SID, and group
// membership. A new machine gets its own machine SID and the accounts and groups
// a freshly installed IIS server has.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::winnt {

using machine::Machine;

enum class AccountKind { user, group, well_known };

struct Account {
    int64_t id = 0;
    std::string name;
    AccountKind kind = AccountKind::user;
    std::string sid;
    // The domain a SID lookup names: the computer for its own accounts, else
    // "BUILTIN", "NT AUTHORITY" or nothing (Everyone, CREATOR OWNER).
    std::string domain;
    std::string full_name;
    std::string description;
    int32_t user_flags = 0;
};

// User account flags that this layer gives meaning to.
inline constexpr int32_t kFlagScript = 0x1;
inline constexpr int32_t kFlagDisabled = 0x2;
inline constexpr int32_t kFlagNormalAccount = 0x200;
// The flags of a user made by Create before any are put.
inline constexpr int32_t kNewUserFlags = kFlagScript | kFlagNormalAccount;

// Users with a RID below this one were made by Windows and IIS setup.
inline constexpr int kFirstFreeRid = 1004;

// A member of a group: an account of this computer (domain: the computer's
// name, or "NT AUTHORITY" for a well-known one) or of a domain.
struct Member {
    std::string name;
    std::string domain;
};

// Brings the layer's tables up to date (and seeds a new machine). Every entry
// point of the layer calls it.
void migrate_accounts(Machine& machine);

std::string machine_sid(Machine& machine);
// By name, without regard to case, of any kind.
std::optional<Account> find_account(Machine& machine, std::string_view name);
std::optional<Account> find_account_by_sid(Machine& machine, std::string_view sid);
// Every account, users first, then groups, then the well-known ones, each in
// the order they were made.
std::vector<Account> list_accounts(Machine& machine);
// The groups that hold the account, in the order it joined them.
std::vector<Account> groups_of(Machine& machine, int64_t account_id);

// Stores a new account with the next RID of the machine; returns its id. Raises
// "The account already exists." when the name is taken.
int64_t insert_user(Machine& machine, std::string_view name, std::string_view full_name,
                    std::string_view description, int32_t user_flags);
// False when the account no longer exists.
bool update_user(Machine& machine, int64_t id, std::string_view full_name, std::string_view description,
                 int32_t user_flags);
bool set_password_hash(Machine& machine, int64_t id, std::string_view hash);
// Empty when no password was ever set.
std::optional<std::string> password_hash(Machine& machine, int64_t id);
bool delete_account(Machine& machine, int64_t id);
// False when the member was already in (or not in, for remove) the group.
bool add_member(Machine& machine, int64_t group_id, int64_t member_id);
bool remove_member(Machine& machine, int64_t group_id, int64_t member_id);
// The members of a group: its local members in the order they joined, then its
// domain members in the order they joined.
std::vector<Member> members_of(Machine& machine, int64_t group_id);
// False when that domain account was already in the group.
bool add_domain_member(Machine& machine, int64_t group_id, std::string_view domain, std::string_view name);
// A user that a new machine already holds (the administrator, the guest, the
// support and IIS accounts).
bool is_built_in(Machine& machine, const Account& account);

}  // namespace vestra::platform::winnt
