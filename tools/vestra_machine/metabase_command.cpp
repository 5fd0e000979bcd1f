// node PATH: one metabase node with its own properties (secrets masked) and its
// children. restarts: the IIS restarts and reboots asked of the machine.
#include <cstdio>
#include <iostream>

#include "base/ascii.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "platform/metabase/restarts.h"
#include "platform/metabase/schema.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

namespace metabase = platform::metabase;

// A text as part of one readable line: control characters escaped, so that no
// value, name or entry can start a line of its own or fake one.
std::string escaped(std::string_view text) {
    std::string out;
    for (const unsigned char c : base::bytes_of(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
        else out += static_cast<char>(c);
    }
    return out;
}

// A list entry: escaped, and an empty text shown as "".
std::string shown(std::string_view text) { return text.empty() ? "\"\"" : escaped(text); }

void print_list(const metabase::List& list, std::string_view indent) {
    if (list.empty()) std::cout << " (empty)";
    std::cout << "\n";
    for (const auto& s : list) std::cout << indent << shown(s) << "\n";
}

void print_value(const metabase::Value& value) {
    if (value.is<metabase::List>()) {
        print_list(value.list(), "      ");
    } else if (value.is<metabase::IpSecurity>()) {
        const auto& sec = value.ip_security();
        std::cout << "\n      GrantByDefault " << (sec.grant_by_default ? "True" : "False") << "\n      IPDeny";
        print_list(sec.ip_deny, "        ");
        std::cout << "      IPGrant";
        print_list(sec.ip_grant, "        ");
    } else if (value.is<metabase::MimeMap>()) {
        if (value.mime_map().empty()) std::cout << " (empty)";
        std::cout << "\n";
        for (const auto& e : value.mime_map())
            std::cout << "      " << shown(e.extension) << "  " << shown(e.mime_type) << "\n";
    } else {
        std::cout << " " << escaped(value.text()) << "\n";
    }
}

int node(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: vestra-machine node PATH\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    const std::string& path = args[0];
    const bool full = path.size() >= 6 && (path.compare(0, 6, "IIS://") == 0 || path.compare(0, 6, "iis://") == 0);
    metabase::Node node = metabase::bind(*machine, full ? path : "IIS://127.0.0.1/" + path);
    std::cout << escaped(node.path()) << "  (" << escaped(node.class_name()) << ")\n";
    for (const auto& [name, value] : node.own_properties()) {
        std::cout << "  " << escaped(name) << ":";
        if (metabase::is_secret(name)) std::cout << (value.text().empty() ? " (empty)\n" : " ********\n");
        else print_value(value);
    }
    const auto children = node.children();
    std::cout << "children:" << (children.empty() ? " none" : "") << "\n";
    for (auto& child : children)
        std::cout << "  " << escaped(child.name()) << "  (" << escaped(child.class_name()) << ")\n";
    return 0;
}

int restarts(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::cerr << "usage: vestra-machine restarts\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    for (const auto& r : metabase::list_restarts(*machine)) std::cout << r.at << "\t" << r.kind << "\n";
    return 0;
}

const CommandRegistrar node_registrar{
    {"node",
     "  node PATH                    a metabase node: its own properties (secrets masked) and\n"
     "                               children; PATH as \"IIS://127.0.0.1/W3SVC/1/ROOT\" or \"W3SVC/1/ROOT\";\n"
     "                               list entries one a line, \"\" for an empty one; control\n"
     "                               characters in every text and name as \\r \\n \\t \\xNN",
     &node}};
const CommandRegistrar restarts_registrar{
    {"restarts", "  restarts                     the IIS restarts and reboots iisreset.exe recorded", &restarts}};

}  // namespace
}  // namespace vestra::tools::machine_cli
