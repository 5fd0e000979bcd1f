#include "host/member_files.h"

#include "base/ascii.h"
#include "frame/bodies.h"
#include "host/member_table.h"

namespace vestra::host {
namespace {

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
    const frame::Body* body = frame::find_body(member->name);
    if (!body) return std::nullopt;
    return body->file;
}

std::string members_markdown() {
    std::string text =
        "# Members of class host\n"
        "\n"
        "Every member of both builds in type-library order, with the file of its body.\n"
        "Generated: `build/bin/vestractl --members-md > docs/MEMBERS.md` (a test fails\n"
        "when this list and the registered bodies differ).\n"
        "\n"
        "| Member | Builds | File |\n"
        "|---|---|---|\n";
    for (const Member& member : host_member_table()) {
        const frame::Body* body = frame::find_body(member.name);
        text += "| " + std::string(member.name) + " | " + std::string(builds_text(member.only)) + " | " +
                (body ? std::string(body->file) : std::string("no body yet")) + " |\n";
    }
    return text;
}

}  // namespace vestra::host
