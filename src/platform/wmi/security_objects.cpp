/*
 * Converts a platform DACL, a list of security::Ace, into WMI objects and back. descriptor wraps
 * each entry in a Win32_ACE whose Trustee comes from trustee, which resolves names through the
 * account store. dacl_of walks a caller's Win32_SecurityDescriptor the other way, reading each
 * ACE's numbers through field and its SID through sid_of. Any malformed part raises
 * invalid_parameter, and Empty or Null properties count as absent throughout.
 */
#include "platform/wmi/security_objects.h"

#include "base/ascii.h"
#include "base/number.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/sid.h"

namespace vestra::platform::wmi::security_objects {
namespace {

// SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED | SE_SELF_RELATIVE
constexpr int32_t kControlFlags = 0x8404;
constexpr const char* kAdministrators = "S-1-5-32-544";

base::Error invalid(const std::string& why) { return {errors::invalid_parameter, "Invalid parameter: " + why}; }

// Gives nullptr for a value that is no object or whose object is not an Instance, so callers need
// only one null check.
std::shared_ptr<Instance> object_of(const Variant& value) {
    if (!value.is<base::ObjectPtr>()) return nullptr;
    return std::dynamic_pointer_cast<Instance>(value.get<base::ObjectPtr>());
}

bool unset(const Instance& object, std::string_view name) {
    return !object.has(name) || object.get(name).is_empty() || object.get(name).is_null();
}

// A 32-bit field; an unset one is 0. Unsigned values above 2^31 wrap, as the
// uint32 properties do.
int32_t field(const Instance& object, std::string_view name) {
    if (unset(object, name)) return 0;
    const auto n = base::whole_number_of(object.get(name));
    // The range from INT32_MIN to UINT32_MAX accepts both signed and unsigned spellings. Both
    // 4294967295 and -1 become -1, 2147483648 becomes INT32_MIN, and 4294967296 is refused.
    if (!n || *n < INT32_MIN || *n > int64_t{UINT32_MAX}) throw invalid(std::string(name) + " is no 32-bit number");
    return static_cast<int32_t>(static_cast<uint32_t>(*n));
}

// Accepts raw bytes or an array of whole numbers from 0 to 255. Any other element, such as 256, -1
// or a non-number, makes the whole value nullopt.
std::optional<base::Bytes> bytes_of(const Variant& value) {
    if (value.is<base::Bytes>()) return value.get<base::Bytes>();
    if (!value.is<base::Array>()) return std::nullopt;
    base::Bytes bytes;
    for (const Variant& v : value.get<base::Array>()) {
        const auto n = base::whole_number_of(v);
        if (!n || *n < 0 || *n > 255) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*n));
    }
    return bytes;
}

// The SID a trustee names: its SID bytes, else its SID text, else its name
// (and domain) looked up.
std::string sid_of(Machine& machine, const Instance& trustee) {
    if (!unset(trustee, "SID")) {
        const auto bytes = bytes_of(trustee.get("SID"));
        // A value that is not bytes and bytes that form no SID end in the same error. A present
        // SID wins over SIDString and Name even when they disagree.
        const auto text = bytes ? winnt::sid_text(*bytes) : std::nullopt;
        if (!text) throw invalid("the trustee's SID is no SID");
        return *text;
    }
    if (!unset(trustee, "SIDString")) {
        const std::string text = base::to_text(trustee.get("SIDString"));
        // The text is only checked by converting it to binary, and it is returned as the caller
        // wrote it.
        if (!winnt::sid_binary(text)) throw invalid("the trustee's SIDString is no SID");
        return text;
    }
    if (unset(trustee, "Name")) throw invalid("the trustee names no account");
    const auto account = winnt::find_account(machine, base::to_text(trustee.get("Name")));
    const std::string domain = unset(trustee, "Domain") ? std::string() : base::to_text(trustee.get("Domain"));
    // A given Domain must be the computer name or the account's own domain, compared without case.
    // Otherwise even an existing account name is refused.
    if (!account || !(domain.empty() || base::equal_ignoring_case(domain, machine.computer_name()) || base::equal_ignoring_case(domain, account->domain)))
        throw invalid("no account " + base::to_text(trustee.get("Name")));
    return account->sid;
}

}  // namespace

InstancePtr trustee(Machine& machine, const std::string& sid) {
    auto t = std::make_shared<Instance>("Win32_Trustee");
    const auto account = winnt::find_account_by_sid(machine, sid);
    // A SID text that does not convert leaves SID empty and SidLength 0, while SIDString still
    // holds the text.
    const base::Bytes binary = winnt::sid_binary(sid).value_or(base::Bytes{});
    t->set("Domain", account ? Variant(account->domain) : Variant(base::Null{}))
        .set("Name", account ? Variant(account->name) : Variant(base::Null{}))
        .set("SID", binary)
        .set("SidLength", static_cast<int32_t>(binary.size()))
        .set("SIDString", sid);
    return t;
}

// Owner is always the Administrators trustee, Group and SACL are Null, and ControlFlags is fixed,
// whatever the DACL. An empty DACL gives an empty array, not Null.
InstancePtr descriptor(Machine& machine, const std::vector<security::Ace>& dacl) {
    base::Array entries;
    for (const security::Ace& ace : dacl) {
        auto entry = std::make_shared<Instance>("Win32_ACE");
        entry->set("AccessMask", ace.mask)
            .set("AceFlags", ace.flags)
            .set("AceType", ace.type)
            .set("Trustee", base::ObjectPtr(trustee(machine, ace.sid)));
        entries.emplace_back(base::ObjectPtr(entry));
    }
    auto sd = std::make_shared<Instance>("Win32_SecurityDescriptor");
    sd->set("ControlFlags", kControlFlags)
        .set("DACL", std::move(entries))
        .set("Group", base::Null{})
        .set("Owner", base::ObjectPtr(trustee(machine, kAdministrators)))
        .set("SACL", base::Null{});
    return sd;
}

std::vector<security::Ace> dacl_of(Machine& machine, const Variant& value) {
    const auto sd = object_of(value);
    if (!sd || !sd->has("DACL") || !sd->get("DACL").is<base::Array>())
        throw invalid("the descriptor holds no DACL");
    std::vector<security::Ace> dacl;
    for (const Variant& v : sd->get("DACL").get<base::Array>()) {
        const auto ace = object_of(v);
        if (!ace || !base::equal_ignoring_case(ace->class_name(), "Win32_ACE")) throw invalid("a DACL entry is no Win32_ACE");
        const auto trustee = ace->has("Trustee") ? object_of(ace->get("Trustee")) : nullptr;
        if (!trustee) throw invalid("a DACL entry has no trustee");
        // The braced list fills security::Ace in its member order, so it must follow that struct's
        // declaration. Its elements are evaluated left to right, so a bad number is reported
        // before a bad trustee.
        dacl.push_back({field(*ace, "AceType"), field(*ace, "AceFlags"), field(*ace, "AccessMask"), sid_of(machine, *trustee)});
    }
    return dacl;
}

}  // namespace vestra::platform::wmi::security_objects
