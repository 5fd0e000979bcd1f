#include "tools/vestractl/member_help.h"

#include <algorithm>

#include "base/ascii.h"
#include "tools/vestractl/member_files_table.h"

namespace vestra::tools::ctl {
namespace {

void add_call_line(std::string& text, const MemberFile& member, bool master) {
    text += std::string("  vestractl ") + (master ? "vestra_m.host " : "vestra_c.host ") + std::string(member.name);
    if (!member.params.empty()) text += " " + std::string(member.params);
    if (member.framed) text += master ? " [bkwebip bkpass webfiletype bkport]" : " [serverip serverpass]";
    text += "\n";
}

}  // namespace

std::string member_help(std::string_view name) {
    std::string text;
    std::string_view file, results;
    for (const MemberFile& member : member_files()) {
        if (!base::equal_ignoring_case(member.name, name)) continue;
        if (text.empty())
            text = std::string(member.name) + (member.framed ? ": an operation (runs the frame first)\n" : ": a helper (no frame)\n");
        if (member.builds != "controlled") add_call_line(text, member, true);
        if (member.builds != "master") add_call_line(text, member, false);
        if (!member.file.empty()) file = member.file;
        results = member.results;
    }
    if (text.empty()) return text;
    if (!results.empty()) {
        text += "result codes:\n";
        for (size_t at = 0; at < results.size();) {
            const size_t end = std::min(results.find('\n', at), results.size());
            text += "  " + std::string(results.substr(at, end - at)) + "\n";
            at = end + 1;
        }
    }
    if (!file.empty()) text += "body: " + std::string(file) + "\n";
    return text;
}

}  // namespace vestra::tools::ctl
