/*
 * Builds the --help text for one member from the generated member table. member_help gathers every
 * row whose name matches in any case, writes a call line for each build the row covers and merges
 * parameters through add_parameters. Frame arguments are added once if any row is framed.
 * add_section pads both sections to one shared column width, and the result codes and body file
 * follow.
 */
#include "tools/vestractl/member_help.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "tools/vestractl/member_files_table.h"

namespace vestra::tools::ctl {
namespace {

using Lines = std::vector<std::pair<std::string, std::string_view>>;  // name, meaning

void add_call_line(std::string& text, const MemberFile& member, bool master) {
    text += std::string("  vestractl ") + (master ? "vestra_m.host " : "vestra_c.host ") + std::string(member.name);
    if (!member.params.empty()) text += " " + std::string(member.params);
    // Frame arguments are shown in brackets after the member's own parameters, using the names of
    // the build being called.
    if (member.framed) text += master ? " [bkwebip bkpass webfiletype bkport]" : " [serverip serverpass]";
    text += "\n";
}

// The pieces of `text` between `separator`s; none for an empty text.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    // "a  b" gives "a", "" and "b". A trailing separator adds no empty last piece, so "a " gives
    // only "a".
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(separator, at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A member's forms may differ (hostval): each parameter is shown once.
void add_parameters(Lines& lines, const MemberFile& member) {
    const auto names = pieces(member.params, ' ');
    const auto meanings = pieces(member.meanings, '\n');
    for (size_t i = 0; i < names.size(); ++i) {
        // A name already listed keeps its first meaning, and a missing meaning is left empty
        // rather than read past the end.
        const bool shown = std::ranges::any_of(lines, [&](const auto& line) { return line.first == names[i]; });
        if (!shown) lines.emplace_back(std::string(names[i]), i < meanings.size() ? meanings[i] : std::string_view());
    }
}

void add_section(std::string& text, std::string_view title, const Lines& lines, size_t width) {
    if (lines.empty()) return;
    text += std::string(title) + ":\n";
    // width is the longest name plus two, so every meaning starts in the same column after at
    // least two spaces, and width - name.size() never underflows.
    for (const auto& [name, meaning] : lines)
        text += "  " + name + std::string(width - name.size(), ' ') + std::string(meaning) + "\n";
}

}  // namespace

std::string member_help(std::string_view name) {
    std::string text;
    std::string_view file, results;
    bool framed = false;
    Lines params;
    for (const MemberFile& member : member_files()) {
        if (!base::equal_ignoring_case(member.name, name)) continue;
        if (text.empty())
            text = std::string(member.name) + (member.framed ? ": an operation (runs the frame first)\n" : ": a helper (no frame)\n");
        if (member.builds != "controlled") add_call_line(text, member, true);
        if (member.builds != "master") add_call_line(text, member, false);
        add_parameters(params, member);
        framed = framed || member.framed;
        // file comes from the last matching row that has one, and results from the last matching
        // row even when it is empty.
        if (!member.file.empty()) file = member.file;
        results = member.results;
    }
    if (text.empty()) return text;
    Lines frame;
    if (framed)
        for (const FrameArgument& argument : frame_arguments())
            frame.emplace_back(std::string(argument.name) + (argument.build == "master" ? " (vestra_m)" : " (vestra_c)"),
                               argument.meaning);
    size_t width = 0;
    for (const Lines* lines : {&params, &frame})
        for (const auto& line : *lines) width = std::max(width, line.first.size() + 2);
    add_section(text, "parameters", params, width);
    add_section(text, "frame arguments", frame, width);
    if (!results.empty()) {
        text += "result codes:\n";
        for (const std::string_view result : pieces(results, '\n')) text += "  " + std::string(result) + "\n";
    }
    if (!file.empty()) text += "body: " + std::string(file) + "\n";
    return text;
}

}  // namespace vestra::tools::ctl
