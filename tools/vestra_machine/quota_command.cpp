// quota: what the quota operations have made. Volume quota entries per drive
// (with the drive's quota state) and directory quotas with their limit and the
// bytes their folder holds now.
#include <cctype>
#include <iostream>

#include "base/error.h"
#include "platform/fs/listing.h"
#include "platform/quota/directory_quotas.h"
#include "platform/quota/volume_quota.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

namespace quota = platform::quota;

std::string bytes_text(int64_t bytes) { return bytes == quota::kNoLimit ? "none" : std::to_string(bytes); }

const char* state_text(int state) {
    switch (state) {
        case 0: return "off";
        case 1: return "tracked";
        default: return "enforced";
    }
}

int quota_view(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::cerr << "usage: vestra-machine quota\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    for (const char letter : machine->drives()) {
        const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        std::cout << "volume " << drive << ":  " << state_text(quota::volume_quota_state(*machine, letter)) << "\n";
        for (const auto& entry : quota::volume_quota_entries(*machine, letter))
            std::cout << "  " << entry.account << "\tlimit " << bytes_text(entry.limit) << "\twarning "
                      << bytes_text(entry.threshold) << "\t" << entry.sid << "\n";
    }
    std::cout << "directory quotas\n";
    for (const auto& folder : quota::list_directory_quotas(*machine)) {
        std::string used = "missing";
        try {
            used = std::to_string(platform::fs::folder_usage(*machine, folder.windows_path, 0, true).bytes);
        } catch (const base::Error&) {
            // The folder was deleted under its quota: shown as such.
        }
        std::cout << "  " << folder.windows_path << "\tlimit " << folder.limit << "\tused " << used << "\n";
    }
    return 0;
}

const CommandRegistrar registrar{
    {"quota",
     "  quota                        volume quotas per drive (state; account, limit, warning level in\n"
     "                               bytes, SID) and directory quotas (folder, limit, bytes used now)",
     &quota_view}};

}  // namespace
}  // namespace vestra::tools::machine_cli
