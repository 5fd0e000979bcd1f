#pragma once
// The WinNT directory provider over the machine's accounts database: the local
// computer's container "WinNT://" + computer name, its users and groups. Objects
// behave as the provider's do: a created user exists only from its first
// SetInfo, property puts wait for SetInfo, SetPassword acts at once. Every call
// checks the fault rules of layer "winnt" (operation = the provider's method
// name, target = the object's path).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/fault_points.h"
#include "platform/winnt/account_store.h"

namespace vestra::platform::winnt {

class User {
public:
    // "WinNT://" + computer + "/" + name.
    std::string path() const;
    const std::string& name() const { return name_; }
    // Empty until the account is stored.
    const std::string& sid() const { return stored_.sid; }
    std::string full_name() const { return full_name_.value_or(stored_.full_name); }
    std::string description() const { return description_.value_or(stored_.description); }
    int32_t user_flags() const { return user_flags_.value_or(stored_.user_flags); }

    void put_full_name(std::string_view value);
    void put_description(std::string_view value);
    // Replaces the whole flag word.
    void put_user_flags(int32_t value);
    // Stores a created account, or saves the puts of an existing one.
    void set_info();
    void set_password(std::string_view password);
    // IADsUser::Groups: the groups that hold the account.
    std::vector<std::string> groups();

private:
    friend class Computer;
    User(Machine& machine, std::string computer, std::string name)
        : machine_(&machine), computer_(std::move(computer)), name_(std::move(name)) {}
    void check(machine::FaultPoint point);

    Machine* machine_;
    std::string computer_;
    std::string name_;
    Account stored_{};  // id 0 while the account is only created
    std::optional<std::string> full_name_;
    std::optional<std::string> description_;
    std::optional<int32_t> user_flags_;
};

class Group {
public:
    std::string path() const;
    const std::string& name() const { return name_; }
    // Adds or removes a user named by its path "WinNT://" + computer + "/" + name.
    void add(std::string_view member_path);
    void remove(std::string_view member_path);
    // IADsGroup::Members: local members in the order they joined, then domain ones.
    std::vector<Member> members();

private:
    friend class Computer;
    Group(Machine& machine, std::string computer, Account account)
        : machine_(&machine), computer_(std::move(computer)), name_(account.name), id_(account.id) {}
    int64_t member_id(std::string_view member_path);
    bool group_exists();

    Machine* machine_;
    std::string computer_;
    std::string name_;
    int64_t id_;
};

// One child of the computer container: its Class ("User" or "Group") and name.
struct Child {
    std::string class_name;
    std::string name;
};

class Computer {
public:
    // Binds "WinNT://" + the machine's computer name (the name in any case).
    static Computer bind(Machine& machine, std::string_view path);

    // Create("user", name): nothing is stored before the user's SetInfo.
    User create_user(std::string_view name);
    // GetObject("User", name) and GetObject("Group", name).
    User get_user(std::string_view name);
    Group get_group(std::string_view name);
    // Delete("User", name): the account and its group memberships.
    void delete_user(std::string_view name);
    // The container's enumeration: its users, then its groups, each in the order
    // they were made (the well-known accounts are no children).
    std::vector<Child> children();

private:
    Computer(Machine& machine, std::string computer) : machine_(&machine), computer_(std::move(computer)) {}
    std::string child_path(std::string_view name) const { return "WinNT://" + computer_ + "/" + std::string(name); }

    Machine* machine_;
    std::string computer_;
};

// "WinNT://" + the computer name that GetComputerName gives (raising as it does).
std::string local_computer_path(Machine& machine);

// LogonUser: true when the user exists, is not disabled and `password` is its
// password.
bool logon_user(Machine& machine, std::string_view name, std::string_view password);

}  // namespace vestra::platform::winnt
