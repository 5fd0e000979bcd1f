#pragma once
// Where each member of class `host` is written, as the build found it in the
// bodies' registrations (the source is made by tools/member_files).
#include <span>
#include <string_view>

namespace vestra::tools::ctl {

struct MemberFile {
    std::string_view name;
    std::string_view file;  // empty: no body yet
};

// Every member of both builds, in type-library order.
std::span<const MemberFile> member_files();
// docs/MEMBERS.md, line by line, line ends left out.
std::span<const std::string_view> members_markdown_lines();

}  // namespace vestra::tools::ctl
