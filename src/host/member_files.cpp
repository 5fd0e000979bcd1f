/*
 * Answers questions about class host's members by name and writes the member reference as
 * markdown. A name is matched against the member table in any case, and the table's own spelling
 * is then used to look up the body, its file and its result codes. members_markdown puts together
 * the frame arguments, the access-check codes, one table row per member row, and a parameter
 * section built from the recorded meanings.
 */
#include "host/member_files.h"

#include "base/ascii.h"
#include "frame/access_check.h"
#include "frame/bodies.h"
#include "frame/result_codes.h"
#include "host/member_table.h"
#include "host/parameter_meanings.h"

namespace vestra::host {
namespace {

// Linear scan where the first match wins: for hostval, listed once per build, the master row is
// the one found.
const Member* find_member(std::string_view name) {
    for (const Member& member : host_member_table())
        if (base::equal_ignoring_case(member.name, name)) return &member;
    return nullptr;
}

}  // namespace

bool is_member(std::string_view name) { return find_member(name) != nullptr; }

std::optional<std::string_view> member_file(std::string_view name) {
    const Member* member = find_member(name);
    if (!member) return std::nullopt;
    // Looked up with the table's spelling, so asking for "registera" finds the body of RegisterA.
    const frame::Body* body = frame::find_body(member->name);
    if (!body) return std::nullopt;
    return body->file;
}

std::string results_text(std::string_view member, std::string_view between) {
    std::string text;
    // Codes come in listing order; codes 1 and 5 joined by "; " read "1 <meaning>; 5 <meaning>",
    // and a member with none gives the empty text.
    for (const frame::ResultCode& code : frame::member_results(member))
        text += (text.empty() ? "" : std::string(between)) + std::to_string(code.value) + " " + std::string(code.meaning);
    return text;
}

std::string members_markdown() {
    std::string text =
        "# Members of class host\n"
        "\n"
        "Every member of both builds in type-library order: its own parameters in order,\n"
        "the result codes it answers with, and the file of its body; below the table, what\n"
        "each parameter is and the values it takes. An operation (frame: yes) takes the\n"
        "frame arguments after its own:\n\n";
    // Each frame argument with the builds that take it and what it is.
    for (const FrameArgument& argument : frame_arguments())
        text += "- `" + std::string(argument.name) + "` (" + std::string(builds_text(argument.build)) + "): " +
                std::string(argument.text) + "\n";
    text += "\nOn a controlled server the access check may answer instead:\n\n";
    for (const frame::ResultCode& code : frame::kAccessCheckCodes)
        text += "- " + std::to_string(code.value) + " " + std::string(code.meaning) + "\n";
    text +=
        "\nA local run answers 1 when done unless its results say otherwise; a forwarded\n"
        "one answers the controlled server's result as text.\n"
        "`vestractl --help MEMBER` prints the same for one member.\n"
        "Generated: `build/bin/vestractl --members-md > docs/MEMBERS.md` (a test fails\n"
        "when this list differs from the member table, the meanings or the registered\n"
        "bodies).\n"
        "\n"
        "| Member | Builds | Frame | Parameters | Result codes | File |\n"
        "|---|---|---|---|---|---|\n";
    for (const Member& member : host_member_table()) {
        // A member with no body found still gets a row, marked "no body yet"; hostval gets two
        // rows, one per build.
        const frame::Body* body = frame::find_body(member.name);
        std::string params;
        for (const std::string_view param : member.params) params += (params.empty() ? "" : ", ") + std::string(param);
        text += "| " + std::string(member.name) + " | " + std::string(builds_text(member.only)) + " | " +
                (member.framed == Framed::yes ? "yes" : "no") + " | " + params + " | " +
                results_text(member.name, "; ") + " | " +
                (body ? std::string(body->file) : std::string("no body yet")) + " |\n";
    }
    text += "\n## Parameters\n\nWhat each parameter is and the values it takes, member by member (those\nwithout parameters left out).\n";
    for (const Member& member : host_member_table()) {
        // Members without parameters are left out, and the build is named in the heading only for
        // rows not in both builds.
        if (member.params.empty()) continue;
        text += "\n### " + std::string(member.name) +
                (member.only == Only::both ? "" : " (" + std::string(builds_text(member.only)) + ")") + "\n\n";
        for (const std::string_view param : member.params)
            text += "- `" + std::string(param) + "`: " + std::string(parameter_meaning(member.name, param)) + "\n";
    }
    return text;
}

}  // namespace vestra::host
