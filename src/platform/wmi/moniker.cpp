// "winmgmts:" monikers: an optional {security settings} block, then "!" and a
// namespace path (\\server\root\cimv2, //server/root/cimv2, root\cimv2), then
// an optional ":" and object path; or an object path alone.
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

using ::vestra::platform::machine::fault_point;
namespace {

// The result of parsing keeps only the object path, because the server and namespace are checked
// and then dropped.
struct Moniker {
    std::string object_path;  // empty: the moniker names the namespace
};

// Only names for this machine pass: ".", "localhost" or its computer name. An empty server name
// fails.
bool local_server(Machine& machine, std::string_view server) {
    return server == "." || syntax::same_name(server, "localhost") ||
           (!server.empty() && syntax::same_name(server, machine.computer_name()));
}

// Slashes become backslashes first, so both root/cimv2 and root\cimv2 pass; any other namespace
// raises.
void check_namespace(std::string_view name, std::string_view moniker) {
    std::string normal(name);
    for (char& c : normal)
        if (c == '/') c = '\\';
    if (!syntax::same_name(normal, "root\\cimv2"))
        throw base::Error(errors::invalid_namespace, "Invalid namespace in " + std::string(moniker));
}

Moniker parse(Machine& machine, std::string_view moniker) {
    machine.check_fault(fault_point("wmi", "connect"), moniker);
    constexpr std::string_view kPrefix = "winmgmts:";
    if (moniker.size() < kPrefix.size() || !syntax::same_name(moniker.substr(0, kPrefix.size()), kPrefix))
        throw base::Error(errors::moniker_syntax, "Invalid syntax: " + std::string(moniker));
    std::string_view rest = moniker.substr(kPrefix.size());
    // A security block is skipped unread, and whatever follows it must start with "!". So
    // "winmgmts:{impersonationLevel=impersonate}!root\cimv2" continues at "root\cimv2", and a
    // block with nothing after it names the default namespace.
    if (!rest.empty() && rest[0] == '{') {
        const size_t close = rest.find('}');
        if (close == std::string_view::npos) throw base::Error(errors::moniker_syntax, "Invalid syntax: " + std::string(moniker));
        rest.remove_prefix(close + 1);
        if (!rest.empty()) {
            if (rest[0] != '!') throw base::Error(errors::moniker_syntax, "Invalid syntax: " + std::string(moniker));
            rest.remove_prefix(1);
        }
    }
    Moniker result;
    if (rest.size() >= 2 && (rest.substr(0, 2) == "\\\\" || rest.substr(0, 2) == "//")) {
        rest.remove_prefix(2);
        // The server name ends at the first slash, backslash or colon. For example,
        // "\\.\root\cimv2:Win32_Service" gives server "." and leaves "\root\cimv2:Win32_Service".
        const size_t end = rest.find_first_of("\\/:");
        const std::string_view server = rest.substr(0, end);
        if (!local_server(machine, server))
            throw base::Error(errors::server_unavailable, "The RPC server is unavailable: " + std::string(server));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // A separator other than ":" starts the namespace, which runs to the next colon. With
        // "\root\cimv2:X", the namespace is "root\cimv2" and rest becomes ":X".
        if (!rest.empty() && rest[0] != ':') {
            rest.remove_prefix(1);
            const size_t colon = rest.find(':');
            check_namespace(rest.substr(0, colon), moniker);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
        }
        // Drops the leading colon, so the object path is "X". A server with no colon after it
        // names the namespace.
        if (!rest.empty()) result.object_path = rest.substr(1);
        return result;
    }
    // Without a server: "root\cimv2[:path]" or an object path of the default namespace.
    const size_t colon = rest.find(':');
    const size_t first_quote = rest.find_first_of("'\"");
    // A colon counts as the namespace separator only if it comes before any quote. So a key value
    // holding a colon, as in Win32_Directory.Name='C:\', is read as an object path.
    if (colon != std::string_view::npos && colon < first_quote) {
        check_namespace(rest.substr(0, colon), moniker);
        result.object_path = rest.substr(colon + 1);
    } else if (rest.size() >= 4 && syntax::same_name(rest.substr(0, 4), "root") &&
               (rest.size() == 4 || rest[4] == '\\' || rest[4] == '/')) {
        // A bare "root", or text starting "root\" or "root/", is a namespace with no object, and
        // check_namespace still rejects any namespace but root\cimv2.
        check_namespace(rest, moniker);
    } else {
        // Anything else, such as "Win32_Service.Name='x'", is an object path in the default
        // namespace.
        result.object_path = rest;
    }
    return result;
}

}  // namespace

// connect accepts only monikers that name a namespace, and get_object accepts only monikers that
// name an object.
Services connect(Machine& machine, std::string_view moniker) {
    if (!parse(machine, moniker).object_path.empty())
        throw base::Error(errors::invalid_parameter, "The moniker names an object, not a namespace: " + std::string(moniker));
    return Services(machine);
}

InstancePtr get_object(Machine& machine, std::string_view moniker) {
    const Moniker parsed = parse(machine, moniker);
    if (parsed.object_path.empty())
        throw base::Error(errors::invalid_parameter, "The moniker names no object: " + std::string(moniker));
    return Services(machine).get(parsed.object_path);
}

}  // namespace vestra::platform::wmi
