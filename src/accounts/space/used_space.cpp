#include "accounts/space/used_space.h"

#include "base/error.h"
#include "platform/fs/listing.h"
#include "platform/machine/system_calls.h"
#include "platform/wmi/wmi.h"

namespace vestra::accounts::space {
using platform::machine::Machine;
namespace fs = platform::fs;

namespace {

constexpr int32_t kDivisionByZero = 11;

// The allocated size of the files the usage counted; a cluster size of 0 cannot
// count any file.
uint64_t allocated(const fs::FolderUsage& usage, uint64_t cluster) {
    if (cluster == 0 && usage.files > 0) throw base::Error(kDivisionByZero, "Division by zero");
    return usage.allocated;
}

// The folder inside the quotes of an object path: "\" and "'" escaped.
std::string escaped(const std::string& folder) {
    std::string out;
    for (char c : folder) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

uint64_t cluster_size_of(Machine& machine, const std::string& path) {
    try {
        return platform::machine::get_disk_free_space(machine, path.substr(0, 3)).cluster_size();
    } catch (const base::Error&) {
        return 0;
    }
}

double used_space_kb(Machine& machine, const std::string& path) {
    const uint64_t cluster = cluster_size_of(machine, path);
    // One walk over the tree gives what the files of the folder plus the
    // subfolder association would add up to, without a query per folder.
    return static_cast<double>(allocated(fs::folder_usage(machine, path, cluster, true), cluster)) / 1024;
}

base::Variant subfolders_space(Machine& machine, const std::string& folder) {
    const uint64_t cluster = cluster_size_of(machine, folder);
    auto wmi = platform::wmi::connect(machine, "winmgmts://./root/cimv2");
    const auto subfolders = wmi.exec_query("Associators of {Win32_Directory.Name='" + escaped(folder) +
                                           "'} Where AssocClass = Win32_Subdirectory ResultRole = PartComponent");
    if (subfolders.empty()) return base::Variant();
    double total = 0;
    for (const auto& subfolder : subfolders) {
        const std::string name = base::to_text(subfolder->get("Name"));
        total += static_cast<double>(allocated(fs::folder_usage(machine, name, cluster, false), cluster));
        const base::Variant below = subfolders_space(machine, name);
        if (!below.is_empty()) total += below.get<double>();
    }
    return base::Variant(total);
}

}  // namespace vestra::accounts::space
