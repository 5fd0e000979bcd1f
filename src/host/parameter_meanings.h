#pragma once
// What each parameter of a member of class `host` is and which values it takes,
// one short line each: the text that vestractl --help MEMBER and docs/MEMBERS.md
// show beside the member table's names. Lines are Markdown: paths and other
// literal texts stand between backticks, so that "\" and "<" show as written.
#include <string>
#include <string_view>
#include <vector>

#include "host/member_table.h"

namespace vestra::host {

// The line of a parameter that means the same in every member that has it.
struct SharedMeaning {
    std::string_view param;
    std::string_view text;
};

// The line of a parameter in the members named, where it means something else
// there than its shared line says (or has no shared line).
struct OwnMeaning {
    std::vector<std::string_view> members;
    std::string_view param;
    std::string_view text;
};

struct FrameArgument {
    Only build;  // master or controlled
    std::string_view name;
    std::string_view text;
};

const std::vector<SharedMeaning>& shared_meanings();
const std::vector<OwnMeaning>& own_meanings();
// The frame arguments of each build, in the order they follow an operation's own.
const std::vector<FrameArgument>& frame_arguments();

// The line of `param` as `member` uses it (exact names): its own line, else the
// shared one; empty when neither is declared.
std::string_view parameter_meaning(std::string_view member, std::string_view param);

// A line as plain text, for a terminal: the backticks left out.
std::string plain_text(std::string_view line);

}  // namespace vestra::host
