#pragma once
// The members of class `host` in type-library order, with their own parameters.
#include <string_view>
#include <vector>

namespace vestra::host {

enum class Kind { method, property_get };
// A framed member takes the frame arguments after its own and runs the frame first.
enum class Framed { no, yes };
enum class Only { both, master, controlled };

struct Member {
    std::string_view name;
    Kind kind;
    Framed framed;
    Only only;
    std::vector<std::string_view> params;  // own parameters, frame arguments excluded
};

// Every member in type-library order; members present in one build only are marked.
const std::vector<Member>& host_member_table();

// "both", "master" or "controlled".
std::string_view builds_text(Only only);

}  // namespace vestra::host
