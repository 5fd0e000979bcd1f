/*
 * Implements the WinNT provider objects over the account store functions. Computer::bind checks
 * the path and yields a Computer, which hands out User and Group objects that hold a pointer to
 * the machine and query the store again on each call. A User carries its stored Account plus
 * pending puts that set_info writes through insert_user or update_user. Group calls resolve a
 * member path to a user id before they touch the store.
 */
#include "platform/winnt/directory.h"

#include "base/ascii.h"
#include "platform/machine/system_calls.h"
#include "platform/winnt/errors.h"
#include "platform/winnt/password_hash.h"

namespace vestra::platform::winnt {

using ::vestra::platform::machine::fault_point;
using ::vestra::platform::machine::FaultPoint;
namespace {

constexpr std::string_view kProvider = "WinNT://";
// Counted in characters, not bytes, through characters() below.
constexpr size_t kMaxNameLength = 20;
constexpr size_t kMaxPasswordLength = 256;
// Signs Windows refuses in an account name, beside control characters.
constexpr const char* kRefused = "\"[]:;|=,+*?<>@";

bool same_name(std::string_view a, std::string_view b) {
    return base::equal_ignoring_case(a, b);
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "Müller" is 7 bytes and 6
// characters.
size_t characters(std::string_view utf8) {
    size_t n = 0;
    for (const unsigned char c : base::bytes_of(utf8)) n += (c & 0xC0) != 0x80;
    return n;
}

// Names that would change the meaning of a provider path.
void check_path_name(std::string_view name) {
    // Runs before the name rules, so "a/b" gives invalid_path rather than invalid_name, and an
    // empty name never reaches name.back() below.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos)
        throw errors::invalid_path();
}

// The platform's rule for a new account name.
void check_new_name(std::string_view name) {
    check_path_name(name);
    // Starts true so that a name made only of '.' and ' ', such as "..." or ". .", is refused
    // after the loop.
    bool only_dots_and_blanks = true;
    for (const unsigned char c : base::bytes_of(name)) {
        if (c < 0x20 || c == 0x7F || std::string_view(kRefused).find(static_cast<char>(c)) != std::string_view::npos)
            throw errors::invalid_name();
        only_dots_and_blanks = only_dots_and_blanks && (c == '.' || c == ' ');
    }
    // Windows refuses a name that ends in a period or begins or ends in a blank:
    // it would stand beside the account it reads as ("Administrator.").
    if (only_dots_and_blanks || characters(name) > kMaxNameLength || name.back() == '.' || name.front() == ' ' ||
        name.back() == ' ')
        throw errors::invalid_name();
}

// A name of another kind is reported as absent, so asking for the user "Administrators" gives a
// missing user rather than a type error.
std::optional<Account> find_kind(Machine& machine, std::string_view name, AccountKind kind) {
    auto account = find_account(machine, name);
    if (account && account->kind != kind) return std::nullopt;
    return account;
}

}  // namespace

// --- Computer -----------------------------------------------------------------

Computer Computer::bind(Machine& machine, std::string_view path) {
    // Runs first so the tables exist, and the fault check sees the path even when it is malformed.
    migrate_accounts(machine);
    machine.check_fault(fault_point("winnt", "Bind"), path);
    if (!path.starts_with(kProvider)) throw errors::invalid_path();
    const std::string_view computer = path.substr(kProvider.size());
    if (computer.empty() || computer.find('/') != std::string_view::npos)
        throw errors::invalid_path();
    const std::string own = machine.computer_name();
    if (!same_name(computer, own)) throw base::Error(errors::network_path_not_found, "The network path was not found.");
    return Computer(machine, own);
}

User Computer::create_user(std::string_view name) {
    machine_->check_fault(fault_point("winnt", "Create"), child_path(name));
    check_new_name(name);
    // Exists only in memory: stored_.id stays 0, which set_info reads as an insert, and the flags
    // start at kNewUserFlags (0x201) so user_flags() shows them before any put.
    User user(*machine_, computer_, std::string(name));
    user.stored_.user_flags = kNewUserFlags;
    return user;
}

User Computer::get_user(std::string_view name) {
    machine_->check_fault(fault_point("winnt", "GetObject"), child_path(name));
    check_path_name(name);
    auto account = find_kind(*machine_, name, AccountKind::user);
    if (!account) throw errors::user_missing();
    User user(*machine_, computer_, account->name);
    user.stored_ = std::move(*account);
    return user;
}

Group Computer::get_group(std::string_view name) {
    machine_->check_fault(fault_point("winnt", "GetObject"), child_path(name));
    check_path_name(name);
    auto account = find_kind(*machine_, name, AccountKind::group);
    if (!account) throw errors::group_missing();
    return Group(*machine_, computer_, std::move(*account));
}

void Computer::delete_user(std::string_view name) {
    machine_->check_fault(fault_point("winnt", "Delete"), child_path(name));
    check_path_name(name);
    auto account = find_kind(*machine_, name, AccountKind::user);
    if (!account) throw errors::user_missing();
    if (account->sid.ends_with("-500") || account->sid.ends_with("-501"))
        throw base::Error(errors::special_account, "Cannot perform this operation on built-in accounts.");
    // A false return means the account went away after the lookup, and it is reported like any
    // missing user.
    if (!delete_account(*machine_, account->id)) throw errors::user_missing();
}

std::vector<Child> Computer::children() {
    machine_->check_fault(fault_point("winnt", "Children"), std::string(kProvider) + computer_);
    std::vector<Child> children;
    for (const Account& account : list_accounts(*machine_)) {
        if (account.kind == AccountKind::user) children.push_back({"User", account.name});
        else if (account.kind == AccountKind::group) children.push_back({"Group", account.name});
    }
    return children;
}

// --- User ---------------------------------------------------------------------

std::string User::path() const { return std::string(kProvider) + computer_ + "/" + name_; }

void User::check(machine::FaultPoint point) { machine_->check_fault(point, path()); }

void User::put_full_name(std::string_view value) {
    check(fault_point("winnt", "Put"));
    full_name_ = std::string(value);
}

void User::put_description(std::string_view value) {
    check(fault_point("winnt", "Put"));
    description_ = std::string(value);
}

void User::put_user_flags(int32_t value) {
    check(fault_point("winnt", "Put"));
    user_flags_ = value;
}

void User::set_info() {
    check(fault_point("winnt", "SetInfo"));
    // After insert_user, the account is looked up by name again and its id compared, so stored_
    // gets the SID and other columns the store assigned.
    if (stored_.id == 0) {
        const int64_t id = insert_user(*machine_, name_, full_name(), description(), user_flags());
        auto account = find_account(*machine_, name_);
        if (!account || account->id != id) throw errors::user_missing();
        stored_ = std::move(*account);
    } else if (!update_user(*machine_, stored_.id, full_name(), description(), user_flags())) {
        throw errors::user_missing();
    } else {
        stored_.full_name = full_name();
        stored_.description = description();
        stored_.user_flags = user_flags();
    }
    // Cleared only after stored_ holds their values, so put_full_name("A") then set_info still
    // leaves full_name() as "A". A throw above leaves the puts pending.
    full_name_.reset();
    description_.reset();
    user_flags_.reset();
}

void User::set_password(std::string_view password) {
    check(fault_point("winnt", "SetPassword"));
    // Needs a stored account, so a created user cannot take a password until set_info has run.
    if (stored_.id == 0) throw base::Error(errors::object_unbound, "The object has not been bound to the actual directory object");
    if (password.find('\0') != std::string_view::npos || characters(password) > kMaxPasswordLength)
        throw base::Error(errors::password_refused,
                          "The password does not meet the password policy requirements.");
    // The cost is read from the machine setting on each call; stored hashes carry their own
    // setting, so a change affects only passwords set afterwards.
    if (!set_password_hash(*machine_, stored_.id, hash_password(password, password_hash_cost(*machine_)))) throw errors::user_missing();
}

std::vector<std::string> User::groups() {
    check(fault_point("winnt", "Groups"));
    std::vector<std::string> names;
    if (stored_.id == 0) return names;
    for (const Account& g : groups_of(*machine_, stored_.id)) names.push_back(g.name);
    return names;
}

// --- Group --------------------------------------------------------------------

std::string Group::path() const { return std::string(kProvider) + computer_ + "/" + name_; }

int64_t Group::member_id(std::string_view member_path) {
    if (!member_path.starts_with(kProvider)) throw errors::invalid_path();
    const std::string_view rest = member_path.substr(kProvider.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) throw errors::invalid_path();
    const std::string_view name = rest.substr(slash + 1);
    check_path_name(name);
    if (!same_name(rest.substr(0, slash), computer_)) throw errors::unmapped();
    const auto account = find_account(*machine_, name);
    if (!account || account->kind == AccountKind::well_known) throw errors::unmapped();
    if (account->kind != AccountKind::user)
        throw base::Error(errors::wrong_member_type,
                          "A new member could not be added to or removed from the local group because the member "
                          "has the wrong account type.");
    return account->id;
}

// Compares ids as well as the name, so a group that was deleted, or replaced by a new one of the
// same name, since get_group counts as missing.
bool Group::group_exists() {
    const auto account = find_account(*machine_, name_);
    return account && account->id == id_;
}

void Group::add(std::string_view member_path) {
    machine_->check_fault(fault_point("winnt", "Add"), path());
    // Resolved before the group check, so a bad member path is reported even when the group is
    // gone.
    const int64_t member = member_id(member_path);
    if (!group_exists()) throw errors::group_missing();
    if (!add_member(*machine_, id_, member))
        throw base::Error(errors::already_a_member, "The specified account name is already a member of the group.");
}

void Group::remove(std::string_view member_path) {
    machine_->check_fault(fault_point("winnt", "Remove"), path());
    const int64_t member = member_id(member_path);
    if (!group_exists()) throw errors::group_missing();
    if (!remove_member(*machine_, id_, member))
        throw base::Error(errors::not_a_member, "The specified account name is not a member of the group.");
}

std::vector<Member> Group::members() {
    machine_->check_fault(fault_point("winnt", "Members"), path());
    if (!group_exists()) throw errors::group_missing();
    return members_of(*machine_, id_);
}

std::string local_computer_path(Machine& machine) {
    return std::string(kProvider) + machine::get_computer_name(machine);
}

// --- Logon --------------------------------------------------------------------

bool logon_user(Machine& machine, std::string_view name, std::string_view password) {
    machine.check_fault(fault_point("winnt", "LogonUser"), name);
    const auto account = find_account(machine, name);
    // Unknown names, groups, well-known accounts and disabled users all return false, exactly like
    // a wrong password; a user that was never given a password has no hash and fails too.
    if (!account || account->kind != AccountKind::user || (account->user_flags & kFlagDisabled)) return false;
    const auto hash = password_hash(machine, account->id);
    return hash && password_matches(password, *hash);
}

}  // namespace vestra::platform::winnt
