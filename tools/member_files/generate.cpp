// Build step: writes the C++ source of the member-file table that vestractl
// answers --help, --where and --members-md from, taken from the bodies' own
// registrations and the parameters' meanings, so that vestractl itself links no body.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "frame/bodies.h"
#include "host/member_files.h"
#include "host/member_table.h"
#include "host/parameter_meanings.h"

namespace {

// A C++ string literal of a text (names, paths, table rows, result lines).
std::string literal(std::string_view text) {
    // Only double quotes, backslashes and newlines are escaped; every other byte is copied as it
    // is. For example, a"b\c followed by a newline becomes "a\"b\\c\n".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vestra;
    if (argc != 2) {
        std::cerr << "usage: vestra_member_files OUTPUT.cpp\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Made by the build from the bodies' registrations (tools/member_files); not edited by hand.\n"
           "#include \"tools/vestractl/member_files_table.h\"\n"
           "\n"
           "namespace vestra::tools::ctl {\n"
           "\n"
           "std::span<const MemberFile> member_files() {\n"
           "    static constexpr MemberFile files[] = {\n";
    // One row is written per member, in the table's order. A member with no registered body gets
    // an empty file name.
    for (const host::Member& member : host::host_member_table()) {
        const frame::Body* body = frame::find_body(member.name);
        std::string params, meanings;
        for (const std::string_view param : member.params) {
            // Parameters are joined with spaces and their meanings with newlines, one meaning per
            // parameter, so the nth line of meanings belongs to the nth parameter.
            params += (params.empty() ? "" : " ") + std::string(param);
            meanings += (meanings.empty() ? "" : "\n") + host::plain_text(host::parameter_meaning(member.name, param));
        }
        // The fields are written in the order MemberFile's aggregate initializer takes them.
        // framed is emitted as a bare true or false, not a literal.
        out << "        {" << literal(member.name) << ", " << literal(body ? body->file : "") << ", "
            << literal(host::builds_text(member.only)) << ", "
            << (member.framed == host::Framed::yes ? "true" : "false") << ", " << literal(params) << ", "
            << literal(meanings) << ", " << literal(host::results_text(member.name, "\n")) << "},\n";
    }
    out << "    };\n"
           "    return files;\n"
           "}\n"
           "\n"
           "std::span<const FrameArgument> frame_arguments() {\n"
           "    static constexpr FrameArgument arguments[] = {\n";
    for (const host::FrameArgument& argument : host::frame_arguments())
        out << "        {" << literal(host::builds_text(argument.build)) << ", " << literal(argument.name) << ", "
            << literal(host::plain_text(argument.text)) << "},\n";
    out << "    };\n"
           "    return arguments;\n"
           "}\n"
           "\n"
           "std::span<const std::string_view> members_markdown_lines() {\n"
           "    static constexpr std::string_view lines[] = {\n";
    const std::string markdown = host::members_markdown();
    // The markdown is split into one literal per line, without the newlines. A final newline adds
    // no empty entry, because at then equals the size and the loop ends. For example, "a\nb\n"
    // gives "a" and "b".
    for (size_t at = 0; at < markdown.size();) {
        const size_t end = markdown.find('\n', at);
        out << "        " << literal(std::string_view(markdown).substr(at, end - at)) << ",\n";
        at = end == std::string::npos ? markdown.size() : end + 1;
    }
    out << "    };\n"
           "    return lines;\n"
           "}\n"
           "\n"
           "}  // namespace vestra::tools::ctl\n";
    out.close();
    // The stream is checked after close, so a file that failed to open, write or flush exits with
    // 1 rather than 0.
    return out ? 0 : 1;
}
