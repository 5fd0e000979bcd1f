// Win32_Account (users, groups and well-known accounts, each under the computer
// name as its Domain) and Win32_SID, over the machine's accounts database.
#include "platform/winnt/account_store.h"
#include "platform/winnt/sid.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {
namespace {

using winnt::Account;
using winnt::AccountKind;

// Builds one instance whose class follows the account kind, keyed by Domain and Name. Every
// account gets the computer name as its Domain, and only users get FullName and Disabled.
InstancePtr account_instance(Machine& machine, const Account& account) {
    const std::string computer = machine.computer_name();
    const char* class_name = account.kind == AccountKind::user    ? "Win32_UserAccount"
                             : account.kind == AccountKind::group ? "Win32_Group"
                                                                  : "Win32_SystemAccount";
    // SID types: 1 user, 4 alias (local group), 5 well-known group.
    const int32_t sid_type = account.kind == AccountKind::user ? 1 : account.kind == AccountKind::group ? 4 : 5;
    auto instance = std::make_shared<Instance>(class_name, std::vector<std::string>{"Domain", "Name"});
    instance->set("Caption", computer + "\\" + account.name)
        .set("Description", account.description)
        .set("Domain", computer)
        .set("LocalAccount", true)
        .set("Name", account.name)
        .set("SID", account.sid)
        .set("SIDType", sid_type)
        .set("Status", "OK");
    if (account.kind == AccountKind::user)
        instance->set("FullName", account.full_name).set("Disabled", (account.user_flags & winnt::kFlagDisabled) != 0);
    return instance;
}

// Answers a get of Win32_Account only when the path has exactly the two keys, both as text. A
// Domain that does not match the computer name under syntax::same_name, or an unknown Name, gives
// null.
InstancePtr get_account(Machine& machine, const ObjectPath& path) {
    const Variant domain = path.key("Domain");
    const Variant name = path.key("Name");
    // A third key, or a key that is not text, means the path names no account.
    if (!domain.is_text() || !name.is_text() || path.keys.size() != 2) return nullptr;
    if (!syntax::same_name(domain.get<std::string>(), machine.computer_name())) return nullptr;
    const auto account = winnt::find_account(machine, name.get<std::string>());
    return account ? account_instance(machine, *account) : nullptr;
}

// Any well-formed SID gives an instance, whether or not an account owns it. An unowned SID has an
// empty AccountName and ReferencedDomainName.
InstancePtr get_sid(Machine& machine, const ObjectPath& path) {
    const Variant key = path.key("SID");
    if (!key.is_text() || path.keys.size() != 1) return nullptr;
    const std::string& sid = key.get<std::string>();
    const auto binary = winnt::sid_binary(sid);
    // Text that is not a SID gives null rather than an error.
    if (!binary) return nullptr;
    const auto account = winnt::find_account_by_sid(machine, sid);
    auto instance = std::make_shared<Instance>("Win32_SID", std::vector<std::string>{"SID"});
    instance->set("AccountName", account ? account->name : std::string())
        .set("BinaryRepresentation", *binary)
        .set("ReferencedDomainName", account ? account->domain : std::string())
        .set("SID", sid)
        .set("SidLength", static_cast<int32_t>(binary->size()));
    return instance;
}

}  // namespace

// Lists every account from list_accounts under the abstract class name, each as its concrete
// subclass. A get goes through get_account with the same two keys.
Provider account_provider() {
    Provider p;
    p.class_name = "Win32_Account";
    p.keys = {"Domain", "Name"};
    p.instances = [](Machine& machine) {
        std::vector<InstancePtr> all;
        for (const Account& account : winnt::list_accounts(machine)) all.push_back(account_instance(machine, account));
        return all;
    };
    p.get = get_account;
    return p;
}

Provider sid_provider() {
    Provider p;
    p.class_name = "Win32_SID";
    p.keys = {"SID"};
    // Any SID has an instance; there is no list of them.
    p.instances = [](Machine&) { return std::vector<InstancePtr>{}; };
    p.get = get_sid;
    return p;
}

}  // namespace vestra::platform::wmi
