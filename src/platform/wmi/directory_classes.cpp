// The WMI classes of folders: Win32_Directory (a folder by its Name, the full
// path) and the association Win32_Subdirectory between a folder
// (GroupComponent) and each of its subfolders (PartComponent). Links are no
// folders here either.
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {
namespace {

using fs::Entry;
using fs::EntryKind;
using fs::existing_folder;
using fs::list_folder;
using fs::windows_path_of;

// The folder's full path with the names as they are on disk ("D:\web\Site"),
// or nullopt when there is no such folder.
std::optional<std::string> folder_name(machine::Machine& machine, std::string_view path) {
    const auto host = existing_folder(machine, path);
    return host ? windows_path_of(machine, *host) : std::nullopt;
}

InstancePtr directory(const std::string& name) {
    auto folder = std::make_shared<wmi::Instance>("Win32_Directory", std::vector<std::string>{"Name"});
    const size_t last = name.find_last_of('\\');
    folder->set("Name", name).set("Caption", name).set("FileName", last + 1 < name.size() ? name.substr(last + 1) : "");
    return folder;
}

std::string source_name(machine::Machine& machine, const wmi::ObjectPath& source) {
    const auto name = folder_name(machine, base::to_text(source.key("Name")));
    if (!name) throw base::Error(wmi::errors::not_found, "Not found");
    return *name;
}

std::vector<InstancePtr> subfolders(machine::Machine& machine, const std::string& parent) {
    std::vector<InstancePtr> found;
    const std::string prefix = parent.back() == '\\' ? parent : parent + "\\";
    for (const Entry& entry : list_folder(machine, parent))
        if (entry.kind == EntryKind::folder) found.push_back(directory(prefix + entry.name));
    return found;
}

std::vector<InstancePtr> parent_folder(machine::Machine& machine, const std::string& child) {
    const size_t last = child.find_last_of('\\');
    if (last + 1 >= child.size()) return {};  // a drive root has no parent
    return {directory(*folder_name(machine, child.substr(0, last + 1)))};
}

}  // namespace

Provider directory_provider() {
    wmi::Provider p;
    p.class_name = "Win32_Directory";
    p.keys = {"Name"};
    // Every folder of every drive is more than any caller asks for: a folder is
    // found by its Name.
    p.instances = [](machine::Machine&) -> std::vector<InstancePtr> {
        throw base::Error(wmi::errors::not_supported, "Win32_Directory is found by Name only");
    };
    p.get = [](machine::Machine& machine, const wmi::ObjectPath& path) -> InstancePtr {
        const auto name = folder_name(machine, base::to_text(path.key("Name")));
        return name ? directory(*name) : nullptr;
    };
    return p;
}

Provider subdirectory_provider() {
    wmi::Provider p;
    p.class_name = "Win32_Subdirectory";
    p.keys = {"GroupComponent", "PartComponent"};
    p.instances = [](machine::Machine&) -> std::vector<InstancePtr> {
        throw base::Error(wmi::errors::not_supported, "Win32_Subdirectory is reached through a folder");
    };
    p.associators = [](machine::Machine& machine, const wmi::ObjectPath& source, std::string_view role,
                       std::string_view result_role) {
        std::vector<InstancePtr> found;
        if (!wmi::syntax::same_name(source.class_name, "Win32_Directory")) return found;
        const std::string name = source_name(machine, source);
        const auto is = [](std::string_view value, std::string_view want) {
            return wmi::syntax::same_name(value, want);
        };
        if (!is(role, "PartComponent") && !is(result_role, "GroupComponent")) found = subfolders(machine, name);
        if (!is(role, "GroupComponent") && !is(result_role, "PartComponent"))
            for (InstancePtr& parent : parent_folder(machine, name)) found.push_back(std::move(parent));
        return found;
    };
    return p;
}

}  // namespace vestra::platform::wmi
