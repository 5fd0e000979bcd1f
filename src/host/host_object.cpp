/*
 * Turns the shared member table into the member list one build offers and runs calls against it.
 * Rows meant for the other build are dropped, and framed members get the build's frame parameter
 * names after their own. Each build's list is made once and kept for the process. A call splits
 * its arguments at the member's own-parameter count and hands both parts, with the object's
 * session, to frame::run_member.
 */
#include "host/host_object.h"

#include <span>

#include "host/member_table.h"
#include "frame/dispatch.h"

namespace vestra::host {
using frame::Build;

namespace {

// Frame parameter names of each build, appended in this order after a framed member's own names.
constexpr std::string_view kMasterFrame[] = {"bkwebip", "bkpass", "webfiletype", "bkport"};
constexpr std::string_view kControlledFrame[] = {"serverip", "serverpass"};

std::vector<com::MemberInfo> build_members(Build build) {
    const std::span<const std::string_view> frame_names =
        build == Build::master ? std::span<const std::string_view>(kMasterFrame) : kControlledFrame;
    std::vector<com::MemberInfo> members;
    members.reserve(host_member_table().size());
    // Rows for both builds are kept and a row for the other build is skipped, which is how each
    // build sees exactly one of the two hostval rows.
    const Only skip = build == Build::master ? Only::controlled : Only::master;
    for (const Member& member : host_member_table()) {
        if (member.only == skip) continue;
        com::MemberInfo info;
        info.name = std::string(member.name);
        // Every kind other than a property get is offered as a method.
        info.kind = member.kind == Kind::property_get ? com::MemberKind::property_get : com::MemberKind::method;
        info.framed = member.framed == Framed::yes;
        info.min_args = member.params.size();
        // Frame arguments may be left off: missing ones are Empty, so the call runs here.
        info.max_args = member.params.size() + (info.framed ? frame::frame_arg_count(build) : 0);
        info.params = member.params;
        if (info.framed) info.params.insert(info.params.end(), frame_names.begin(), frame_names.end());
        members.push_back(std::move(info));
    }
    return members;
}

}  // namespace

// Each build's table is made when first asked for: a process uses one of them.
const std::vector<com::MemberInfo>& host_members(Build build) {
    if (build == Build::master) {
        static const std::vector<com::MemberInfo> master = build_members(Build::master);
        return master;
    }
    static const std::vector<com::MemberInfo> controlled = build_members(Build::controlled);
    return controlled;
}

HostObject::HostObject(Build build, std::filesystem::path component_folder,
                       std::shared_ptr<platform::machine::Machine> machine)
    : session_(build, std::move(component_folder), std::move(machine)) {}

// The list depends only on the build, so all objects of one build share the same list.
const std::vector<com::MemberInfo>& HostObject::members() const { return host_members(session_.build()); }

base::Variant HostObject::call(const com::MemberInfo& member, std::vector<base::Variant>& args) {
    std::span<base::Variant> all(args);
    // first() and subspan() need at least min_args arguments; for iisstate, with two own
    // parameters, four arguments split into two own and two frame arguments.
    return frame::run_member(session_, member.name, member.framed, all.first(member.min_args),
                             all.subspan(member.min_args), member.params);
}

}  // namespace vestra::host
