#include "platform/fs/paths.h"

#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

namespace vestra::platform::fs {
namespace stdfs = std::filesystem;

namespace {

std::vector<std::string> components(std::string_view rest) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// The entry of `folder` whose name equals `name` without regard to case; the
// name as given when there is none (a path about to be created).
std::string matching_entry(const stdfs::path& folder, const std::string& name) {
    std::error_code ec;
    if (stdfs::exists(stdfs::symlink_status(folder / name, ec))) return name;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() == name.size() && strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
    }
    return name;
}

}  // namespace

stdfs::path drive_root(machine::Machine& machine, char letter) {
    return machine.root() / "drives" / std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

std::optional<stdfs::path> host_path(machine::Machine& machine, std::string_view windows_path) {
    if (windows_path.size() < 2 || windows_path[1] != ':' || !std::isalpha(static_cast<unsigned char>(windows_path[0])))
        return std::nullopt;
    const std::string_view rest = windows_path.substr(2);
    // "C:foo" is relative to the drive's current folder: not a path we can place.
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') return std::nullopt;
    std::vector<std::string> resolved;
    for (std::string& part : components(rest)) {
        // Windows drops trailing dots and blanks of a name.
        while (!part.empty() && (part.back() == '.' || part.back() == ' ') && part != "." && part != "..")
            part.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (resolved.empty()) return std::nullopt;
            resolved.pop_back();
            continue;
        }
        if (part.find('\0') != std::string::npos) return std::nullopt;
        resolved.push_back(std::move(part));
    }
    stdfs::path host = drive_root(machine, windows_path[0]);
    for (const std::string& part : resolved) host /= matching_entry(host, part);
    return host;
}

}  // namespace vestra::platform::fs
