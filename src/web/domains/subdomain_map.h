#pragma once
// The sub-domain map SubDomain.ini in the component folder's isapi folder, which
// the domain filter reads: one line per mapping, site number, two TABs, the
// sub-folder, two TABs, the host name, CR LF; ANSI code page.
//
// The component folder is a folder of the host, outside the machine's drives.
// Reads and writes check the fault rules of layer "fs" (operations "read" and
// "write", the map's host path as target). Every change is one read-change-write
// under an exclusive lock of the isapi folder, and the file is replaced
// atomically (a temporary file in the same folder, flushed, renamed over it).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/host_folder_hold.h"
#include "platform/machine/machine.h"

namespace vestra::web::domains {

class SubDomainMap {
public:
    // Locks the map until destroyed; a missing isapi folder holds no map.
    SubDomainMap(platform::machine::Machine& machine, const std::filesystem::path& component_folder);

    bool exists() const;
    // The lines of the file as bytes in the ANSI code page, split at CR LF, so
    // that lines of other sites are written back byte for byte. The piece after the last CR LF (empty
    // in a file that this system wrote) is dropped, unless `keep_unended` and it is
    // not empty. Raises when the file cannot be read.
    std::vector<std::string> lines(bool keep_unended = false) const;
    // Replaces the whole file by these lines (bytes), each ended with CR LF.
    void write(const std::vector<std::string>& lines);
    // The line of one mapping in the map's bytes, without its line end.
    std::string map_line(std::string_view ifid, std::string_view folder, std::string_view domain) const;

private:
    platform::machine::Machine& machine_;
    std::filesystem::path file_;
    platform::fs::HostFolderHold folder_;
};

// The site number field of a line: the text before the first two TABs.
std::string_view site_field(std::string_view line);

}  // namespace vestra::web::domains
