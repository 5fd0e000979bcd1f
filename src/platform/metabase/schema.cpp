// The property table. "inherits" follows IIS: settings of folders and sites
// (access flags, documents, script maps, MIME map, IP restrictions, ASP options,
// error pages, limits, logging, pool choice, anonymous user) are taken from the
// nearest node up the line that has them; names, paths, bindings, pool and filter
// settings belong to their own node only.
#include "platform/metabase/schema.h"

#include <cctype>
#include <vector>

#include "base/ascii.h"
#include "base/error.h"

namespace vestra::platform::metabase {
namespace {

// The table is built once, on the first call, and later calls share it. No two names are equal
// when case is ignored, so find_property's first match is the only match.
const std::vector<Property>& table() {
    using K = Kind;
    // These named flags let each row read in Property's field order: name, kind, inheritance,
    // secrecy, fallback.
    constexpr bool inherit = true, own = false, secret = true, plain = false;
    // A std::nullopt fallback means a node reads no value when no node up the line has one.
    static const std::vector<Property> properties = {
        // Sites.
        {"ServerBindings", K::list, own, plain, Value(List{})},
        {"ServerComment", K::text, own, plain, Value("")},
        {"ServerState", K::number, own, plain, Value(int32_t{2})},
        {"ServerAutoStart", K::boolean, own, plain, Value(true)},
        {"KeyType", K::text, own, plain, std::nullopt},  // reads as the node's class
        {"AnonymousUserName", K::text, inherit, plain, std::nullopt},
        {"AnonymousUserPass", K::text, inherit, secret, std::nullopt},
        {"MaxConnections", K::number, inherit, plain, Value(int32_t{-1})},
        {"MaxBandwidth", K::number, inherit, plain, Value(int32_t{-1})},
        {"LogType", K::number, inherit, plain, Value(int32_t{1})},
        {"LogFileDirectory", K::text, inherit, plain, Value("C:\\WINDOWS\\system32\\LogFiles")},
        {"AppPoolId", K::text, inherit, plain, Value("DefaultAppPool")},
        // Folders and the settings of sites and folders.
        {"Path", K::text, own, plain, std::nullopt},
        {"UNCPassword", K::text, own, secret, std::nullopt},
        {"AccessRead", K::boolean, inherit, plain, Value(true)},
        {"AccessWrite", K::boolean, inherit, plain, Value(false)},
        {"AccessScript", K::boolean, inherit, plain, Value(true)},
        {"AccessExecute", K::boolean, inherit, plain, Value(false)},
        {"AccessSource", K::boolean, inherit, plain, Value(false)},
        {"AppRoot", K::text, own, plain, std::nullopt},
        {"AppIsolated", K::number, own, plain, std::nullopt},
        {"AppFriendlyName", K::text, own, plain, Value("")},
        {"EnableDefaultDoc", K::boolean, inherit, plain, Value(true)},
        {"DefaultDoc", K::text, inherit, plain, Value("Default.htm,Default.asp,index.htm,Default.aspx")},
        {"AspEnableParentPaths", K::boolean, inherit, plain, Value(false)},
        {"AppAllowClientDebug", K::boolean, inherit, plain, Value(false)},
        {"AppAllowDebugging", K::boolean, inherit, plain, Value(false)},
        {"AspScriptErrorSentToBrowser", K::boolean, inherit, plain, Value(true)},
        {"AspScriptErrorMessage", K::text, inherit, plain,
         Value("An error occurred on the server when processing the URL. Please contact the system administrator.")},
        {"HttpErrors", K::list, inherit, plain, Value(List{})},
        {"ScriptMaps", K::list, inherit, plain, Value(List{})},
        {"MimeMap", K::mime_map, inherit, plain, Value(MimeMap{})},
        {"IPSecurity", K::ip_security, inherit, plain, Value(IpSecurity{})},
        // Filters.
        {"FilterLoadOrder", K::text, own, plain, Value("")},
        {"FilterPath", K::text, own, plain, std::nullopt},
        {"FilterDescription", K::text, own, plain, Value("")},
        {"FilterEnabled", K::boolean, own, plain, Value(true)},
        // Application pools.
        {"AppPoolState", K::number, own, plain, Value(int32_t{2})},
        {"AppPoolIdentityType", K::number, own, plain, Value(int32_t{2})},
        {"WAMUserName", K::text, own, plain, Value("")},
        {"WAMUserPass", K::text, own, secret, Value("")},
        {"CPULimit", K::number, own, plain, Value(int32_t{0})},
        {"CPUResetInterval", K::number, own, plain, Value(int32_t{5})},
        {"CPUAction", K::number, own, plain, Value(int32_t{0})},
        {"PeriodicRestartTime", K::number, own, plain, Value(int32_t{1740})},
        {"PeriodicRestartSchedule", K::list, own, plain, Value(List{})},
    };
    // This is a reference to a function-local static, so the pointers that find_property hands out
    // stay valid for the rest of the program.
    return properties;
}

}  // namespace

// It scans the table in order and compares names without regard to case. For example,
// "serverbindings" finds the "ServerBindings" row.
const Property* find_property(std::string_view name) {
    for (const Property& p : table())
        if (base::equal_ignoring_case(p.name, name)) return &p;
    // An unknown name gets nullptr, which is how callers tell a table property from one stored by
    // the type of its first put.
    return nullptr;
}

bool is_secret(std::string_view property) {
    // An unknown property counts as not secret. Only AnonymousUserPass, UNCPassword and
    // WAMUserPass carry the secret flag.
    const Property* p = find_property(property);
    return p && p->secret;
}

Kind kind_of(const Value& value) {
    // The variant's alternative index is cast straight to Kind. Value's alternatives must
    // therefore keep the enum's order: text, number, boolean, list, ip_security, mime_map. Any
    // other order would report the wrong kind.
    return static_cast<Kind>(value.data().index());
}

Value convert(const Value& value, Kind kind) {
    // Each case builds a new Value through the accessor for the target kind. Whether a conversion
    // succeeds depends on that accessor.
    switch (kind) {
        case Kind::text: return Value(value.text());
        case Kind::number: return Value(value.number());
        case Kind::boolean: return Value(value.boolean());
        case Kind::list: return Value(value.list());
        case Kind::ip_security: return Value(value.ip_security());
        case Kind::mime_map: return Value(value.mime_map());
    }
    // Every enumerator returns above, so only a Kind value outside the enumerators, such as one
    // cast from an integer, gets here.
    throw base::Error(errors::cannot_convert, "unknown property type");
}

}  // namespace vestra::platform::metabase
