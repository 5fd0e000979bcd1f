/*
 * Reads and rewrites the sub-domain map as raw lines. The constructor fixes the file path and
 * takes the hold on its folder. lines() splits the file at CR LF, map_line() builds one
 * TAB-separated line in the machine's ANSI code page, and write() joins the lines again and
 * replaces the file through the hold. A caller reads the lines, changes the vector and writes it
 * back while one SubDomainMap lives.
 */
#include "web/domains/subdomain_map.h"

#include "base/codepage.h"
#include "base/error.h"
#include "platform/fs/host_file.h"

namespace vestra::web::domains {

using ::vestra::platform::machine::fault_point;
namespace {

constexpr const char* kMapName = "SubDomain.ini";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = "\t\t";

}  // namespace

SubDomainMap::SubDomainMap(platform::machine::Machine& machine, const std::filesystem::path& component_folder)
    : machine_(machine), file_(component_folder / "isapi" / kMapName), folder_(file_.parent_path()) {}

bool SubDomainMap::exists() const { return folder_.has_file(kMapName); }

std::vector<std::string> SubDomainMap::lines(bool keep_unended) const {
    // The fault rule is checked before any byte is read.
    machine_.check_fault(fault_point("fs", "read"), file_.string());
    const auto bytes = platform::fs::read_host_file(file_);
    if (!bytes) throw base::Error(base::errors::file_not_found, file_.string() + ": File not found");
    const std::string& text = *bytes;
    std::vector<std::string> result;
    // Example: "a\r\nb" gives ["a"], or ["a", "b"] with keep_unended; an empty file gives no
    // lines.
    for (size_t at = 0;;) {
        const size_t end = text.find(kLineEnd, at);
        if (end == std::string::npos) {
            if (keep_unended && at < text.size()) result.push_back(text.substr(at));
            break;
        }
        result.push_back(text.substr(at, end - at));
        at = end + kLineEnd.size();
    }
    return result;
}

void SubDomainMap::write(const std::vector<std::string>& lines) {
    if (!folder_.held()) throw base::Error(base::errors::path_not_found, file_.parent_path().string() + ": Path not found");
    std::string text;
    for (const std::string& line : lines) text += line + std::string(kLineEnd);
    folder_.replace_file(machine_, kMapName, text, 0644, file_.string());
}

std::string SubDomainMap::map_line(std::string_view ifid, std::string_view folder, std::string_view domain) const {
    return base::to_ansi(std::string(ifid) + std::string(kSeparator) + std::string(folder) + std::string(kSeparator) +
                             std::string(domain),
                         machine_.code_page());
}

std::string_view site_field(std::string_view line) { return line.substr(0, line.find(kSeparator)); }

}  // namespace vestra::web::domains
