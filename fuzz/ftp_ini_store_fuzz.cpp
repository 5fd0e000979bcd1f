// The ini account store's rewrites over any file: whatever the file holds, a
// change for one account leaves the sections of every other account as they were.
// A removal takes exactly the eight lines of a section, so the surplus lines of an
// over-long section of the removed account may follow the section before it.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ftp_stores/ini_store.h"
#include "accounts/ftp_stores/names.h"
#include "accounts/ftp_stores/store_text.h"

namespace ini = vestra::accounts::ftp_stores::ini_store;
using vestra::accounts::ftp_stores::split_lines;

namespace {

// The non-empty lines of every section, by header line, in file order.
std::map<std::string, std::vector<std::vector<std::string>>> sections_of(std::string_view file) {
    std::map<std::string, std::vector<std::vector<std::string>>> sections;
    std::vector<std::string>* current = nullptr;
    for (std::string_view line : split_lines(file)) {
        if (line.starts_with('[')) {
            current = &sections[std::string(line)].emplace_back();
        } else if (current && !line.empty()) {
            current->emplace_back(line);
        }
    }
    return sections;
}

}  // namespace

// Input: an operation byte, the account name up to the first LF, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t end = input.find('\n');
    if (end == std::string_view::npos) return 0;
    const std::string_view name = input.substr(0, end), file = input.substr(end + 1);
    if (!vestra::accounts::ftp_stores::account_name_ok(name)) return 0;

    std::string out;
    const unsigned op = data[0] % 4;
    switch (op) {
        case 0: out = ini::with_account_added(file, name, ini::account_section(name, "h", "C:\\h", "1", "2")); break;
        case 1: out = ini::with_account_removed(file, name); break;
        case 2: out = ini::with_section_line_replaced(file, name, ini::password_offset, [] { return "Password=x"; }); break;
        default: out = ini::with_section_line_replaced(file, name, ini::disk_quota_offset, [] { return "DiskQuota=1|2|0"; });
    }

    const std::string own = "[USER=" + std::string(name) + "|1]";
    const auto before = sections_of(file), after = sections_of(out);
    for (const auto& [header, bodies] : before) {
        if (!header.starts_with("[USER=") || header == own) continue;
        const auto found = after.find(header);
        if (found == after.end() || found->second.size() != bodies.size()) std::abort();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const auto& was = bodies[i];
            const auto& is = found->second[i];
            const bool kept =
                op == 1 ? is.size() >= was.size() && std::equal(was.begin(), was.end(), is.begin()) : is == was;
            if (!kept) std::abort();
        }
    }
    return 0;
}
