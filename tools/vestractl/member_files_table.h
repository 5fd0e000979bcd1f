#pragma once
// Where each member of class `host` is written, as the build found it in the
// bodies' registrations (the source is made by tools/member_files).
#include <span>
#include <string_view>

namespace vestra::tools::ctl {

struct MemberFile {
    std::string_view name;
    std::string_view file;  // empty: no body yet
    std::string_view builds;  // "both", "master" or "controlled"
    bool framed;              // takes the frame arguments after its own
    std::string_view params;  // its own parameters in order, joined by " "
    std::string_view meanings; // what each parameter is, in the same order, joined by line ends
    std::string_view results; // "CODE meaning" for each result code, joined by line ends
};

struct FrameArgument {
    std::string_view build;  // "master" or "controlled"
    std::string_view name;
    std::string_view meaning;
};

// Every member of both builds, in type-library order (a member whose form
// differs between the builds has one row for each).
std::span<const MemberFile> member_files();
// The frame arguments of each build, in the order they follow an operation's own.
std::span<const FrameArgument> frame_arguments();
// docs/MEMBERS.md, line by line, line ends left out.
std::span<const std::string_view> members_markdown_lines();

}  // namespace vestra::tools::ctl
