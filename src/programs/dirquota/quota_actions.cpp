/*
 * Carries out a parsed quota command. carry_out expands the /Path into Targets with targets_of and
 * asks the question of each delete unless /Quiet is given. It then applies act to each Target.
 * Every Target ends in the done or the failed list, a failure with its error number and text. A
 * cancel or any failure clears all_done. A Target without a host folder fails inside act, so it is
 * reported like any other failure.
 */
#include "programs/dirquota/quota_actions.h"

#include <cstdio>
#include <vector>

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::programs::dirquota {

using ::vestra::platform::machine::fault_point;
namespace stdfs = std::filesystem;
using platform::machine::Machine;
namespace quota = platform::quota;

namespace {

constexpr int32_t kNotFound = static_cast<int32_t>(0x80045301);
constexpr int32_t kExists = static_cast<int32_t>(0x80045303);
constexpr int32_t kPathNotFound = static_cast<int32_t>(0x80070003);

// `host` is empty when no existing folder stands behind `shown`.
struct Target {
    std::string shown;  // the folder as reported
    std::optional<stdfs::path> host;
};

std::string hex(int32_t number) {
    char text[16];
    // Printed as unsigned, so a negative number still shows as eight hex digits.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(number));
    return text;
}

// Any number other than the two quota errors becomes the path-not-found error.
base::Error failure(int32_t number) {
    switch (number) {
        case kNotFound: return {number, "The specified quota was not found."};
        case kExists: return {number, "The specified quota already exists."};
        default: return {kPathNotFound, "The system cannot find the path specified."};
    }
}

// The quota's own folder when the folder `path` names is gone: its quota can
// still be deleted.
std::optional<Target> quota_of_missing_folder(Machine& machine, const std::string& path) {
    const auto host = platform::fs::host_path(machine, path);
    if (!host) return std::nullopt;
    // The quota store is keyed by the folder's path relative to the machine root in generic form,
    // here looked up in any case. The Target then uses the stored Windows path and folder.
    const auto found =
        quota::find_directory_quota_any_case(machine, host->lexically_relative(machine.root()).generic_string());
    if (!found) return std::nullopt;
    return Target{found->windows_path, machine.root() / found->folder};
}

// The folders a /Path names: the folder itself, or with "\*" each subfolder.
std::vector<Target> targets_of(Machine& machine, const Command& command) {
    const std::string& path = command.path;
    const bool wildcard = path.size() >= 2 && path.back() == '*' && (path[path.size() - 2] == '\\' || path[path.size() - 2] == '/');
    if (!wildcard) {
        auto host = platform::fs::existing_folder(machine, path);
        // Only delete falls back to the quota of a folder that is gone; other actions keep the
        // Target without a host.
        if (!host && command.action == Action::remove)
            if (auto gone = quota_of_missing_folder(machine, path)) return {*gone};
        const auto shown = host ? platform::fs::windows_path_of(machine, *host) : std::nullopt;
        // The path as given is shown when no existing folder stands behind it.
        return {{shown.value_or(path), std::move(host)}};
    }
    // The parent keeps its trailing separator, so parent + entry.name is the child's path.
    const std::string parent = path.substr(0, path.size() - 1);
    std::vector<Target> targets;
    // A missing parent gives one hostless Target, so it is reported as failed. A parent with no
    // subfolders gives no Targets, an empty report and all_done true.
    if (!platform::fs::existing_folder(machine, parent)) return {{parent, std::nullopt}};
    for (const auto& entry : platform::fs::list_folder(machine, parent)) {
        if (entry.kind != platform::fs::EntryKind::folder) continue;
        auto host = platform::fs::existing_folder(machine, parent + entry.name);
        if (host) targets.push_back({*platform::fs::windows_path_of(machine, *host), std::move(host)});
    }
    return targets;
}

void act(Machine& machine, const Command& command, const Target& target) {
    if (!target.host) throw failure(kPathNotFound);
    // The same root-relative generic key that quota_of_missing_folder looks up.
    const std::string folder = target.host->lexically_relative(machine.root()).generic_string();
    switch (command.action) {
        case Action::add:
            // Each fault check comes before the store is touched.
            machine.check_fault(fault_point("dirquota", "add"), target.shown);
            // parse_arguments requires /Limit for add, so `limit` is set here.
            if (!quota::add_directory_quota(machine, {folder, target.shown, *command.limit})) throw failure(kExists);
            break;
        case Action::modify:
            machine.check_fault(fault_point("dirquota", "modify"), target.shown);
            if (!quota::find_directory_quota(machine, folder)) throw failure(kNotFound);
            // Without /Limit, modify only checks that the quota exists.
            if (command.limit) quota::set_directory_quota_limit(machine, folder, *command.limit);
            break;
        case Action::remove:
            machine.check_fault(fault_point("dirquota", "delete"), target.shown);
            if (!quota::delete_directory_quota(machine, folder)) throw failure(kNotFound);
            break;
    }
}

const char* done_word(Action action) {
    return action == Action::add ? "created" : action == Action::modify ? "modified" : "deleted";
}

}  // namespace

Report carry_out(Machine& machine, const Command& command, const std::function<bool(const std::string&)>& confirm) {
    Report report;
    std::string done, failed;
    for (const Target& target : targets_of(machine, command)) {
        // A declined delete counts as a failure and leaves all_done false.
        if (command.action == Action::remove && !command.quiet &&
            !confirm("Are you sure you want to delete the quota on \"" + target.shown + "\"? (Y/N) ")) {
            failed += "    " + target.shown + " (cancelled)\r\n";
            continue;
        }
        try {
            act(machine, command, target);
            done += "    " + target.shown + "\r\n";
        } catch (const base::Error& e) {
            failed += "    " + target.shown + " (" + hex(e.number()) + ", " + e.description() + ")\r\n";
        }
    }
    const std::string word = done_word(command.action);
    // Successes are listed before failures, each under its own heading.
    if (!done.empty()) report.text += "Quotas on the following paths were " + word + " successfully:\r\n" + done;
    if (!failed.empty()) {
        report.text += "Quotas on the following paths could not be " + word + ":\r\n" + failed;
        report.all_done = false;
    }
    return report;
}

}  // namespace vestra::programs::dirquota
