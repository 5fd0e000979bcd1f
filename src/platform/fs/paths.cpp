/*
 * Turns Windows paths into checked names and into host paths under the machine's drives folder,
 * and back. parse_windows_path is the common step: it splits a drive-rooted path, applies "..",
 * drops trailing dots and blanks, and refuses names Windows refuses. host_path then matches each
 * name against the entries on disk in any case.
 */
#include "platform/fs/paths.h"

#include <cctype>

#include "base/ascii.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs {
namespace stdfs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters Windows refuses inside a name (":" would name a stream), and the
// names of devices.
bool valid_name(std::string_view name) {
    for (const unsigned char c : base::bytes_of(name))
        if (c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*')
            return false;
    return !is_device_name(name);
}

// The entry of `folder` that is the same name as `name` (the exact one first), or
// the name as given when there is none (a path about to be created).
std::string matching_entry(const stdfs::path& folder, const std::string& name) {
    return detail::find_entry(folder, name).value_or(name);
}

}  // namespace

bool ends_with_separator(std::string_view windows_path) {
    return !windows_path.empty() && is_separator(windows_path.back());
}

std::optional<WindowsPath> parse_windows_path(std::string_view text) {
    // Only a drive letter, a colon and a separator can start a path, so "C:x" and "\\server" give
    // nullopt.
    if (text.size() < 3 || text[1] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !is_separator(text[2]))
        return std::nullopt;
    WindowsPath path;
    path.drive = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    size_t at = 3;
    // Running up to text.size() inclusive reads the last name even without a trailing separator.
    // "c:\a\..\b" gives drive 'c' and names ["b"], while ".." at the drive root gives nullopt.
    while (at <= text.size()) {
        size_t end = at;
        while (end < text.size() && !is_separator(text[end])) ++end;
        std::string name(text.substr(at, end - at));
        at = end + 1;
        if (name == "..") {
            if (path.names.empty()) return std::nullopt;
            path.names.pop_back();
            continue;
        }
        // Windows drops trailing dots and blanks of a name ("." among them).
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        if (name.empty()) continue;
        if (!valid_name(name)) return std::nullopt;
        path.names.push_back(std::move(name));
    }
    return path;
}

bool resolves_within(std::string_view root, std::string_view inner) {
    const auto r = parse_windows_path(root);
    const auto i = parse_windows_path(inner);
    // A path counts as within itself. Each of root's names must match inner's in any case, so
    // "C:\Mail" holds "c:\MAIL\x" but not "C:\Mailbox".
    if (!r || !i || r->drive != i->drive || i->names.size() < r->names.size()) return false;
    for (size_t k = 0; k < r->names.size(); ++k)
        if (!same_name(r->names[k], i->names[k])) return false;
    return true;
}

namespace {

// The names of a relative path as path_beneath resolves them; nullopt when it
// leads above its start or (with `check_names`) holds a name Windows refuses.
std::optional<std::vector<std::string>> names_beneath(std::string_view relative, bool check_names) {
    std::vector<std::string> below;
    size_t at = 0;
    while (at <= relative.size()) {
        size_t end = at;
        while (end < relative.size() && !is_separator(relative[end])) ++end;
        std::string name(relative.substr(at, end - at));
        at = end + 1;
        if (name.empty() || name == ".") continue;
        // Any name made only of dots and blanks, other than ".", steps up one level, so "a\...\b"
        // gives ["b"]. Stepping above the start gives nullopt.
        if (name.find_first_not_of(". ") == std::string::npos) {
            if (below.empty()) return std::nullopt;
            below.pop_back();
            continue;
        }
        while (name.back() == '.' || name.back() == ' ') name.pop_back();
        if (check_names && !valid_name(name)) return std::nullopt;
        below.push_back(std::move(name));
    }
    return below;
}

}  // namespace

bool leads_above(std::string_view relative) { return !names_beneath(relative, false); }

std::optional<std::string> path_beneath(std::string_view root, std::string_view relative) {
    const auto base = parse_windows_path(root);
    if (!base) return std::nullopt;
    const auto below = names_beneath(relative, true);
    if (!below) return std::nullopt;
    std::string path(1, static_cast<char>(std::toupper(static_cast<unsigned char>(base->drive))));
    path += ":";
    for (const std::string& name : base->names) path += "\\" + name;
    for (const std::string& name : *below) path += "\\" + name;
    // A bare drive with an empty relative path keeps its separator, giving "C:\". Otherwise a
    // trailing separator is kept only when `relative` ended with one.
    if (base->names.empty() && below->empty()) return path + "\\";
    if (ends_with_separator(relative)) path += "\\";
    return path;
}

stdfs::path drive_root(machine::Machine& machine, char letter) {
    // The letter is lowered, so "C" and "c" give the same host folder.
    return machine.root() / "drives" / std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

std::optional<std::string> windows_path_of(machine::Machine& machine, const stdfs::path& host) {
    const stdfs::path relative = host.lexically_relative(machine.root() / "drives");
    auto part = relative.begin();
    // A host path outside the drives folder starts with "..", and the drives folder itself gives
    // "."; neither is a single letter, so both give nullopt.
    if (part == relative.end() || part->string().size() != 1 || !std::isalpha(static_cast<unsigned char>(part->string()[0])))
        return std::nullopt;
    std::string path(1, static_cast<char>(std::toupper(static_cast<unsigned char>(part->string()[0]))));
    path += ":";
    // For example, <root>/drives/c/Mail gives "C:\Mail", and <root>/drives/c alone gives "C:\".
    if (++part == relative.end()) return path + "\\";
    for (; part != relative.end(); ++part) path += "\\" + part->string();
    return path;
}

std::optional<stdfs::path> host_path(machine::Machine& machine, std::string_view windows_path) {
    const auto parsed = parse_windows_path(windows_path);
    if (!parsed) return std::nullopt;
    stdfs::path host = drive_root(machine, parsed->drive);
    // Each name is looked up inside the folder matched before it, so the host path takes the case
    // the entries have on disk. A name with no entry stays as given.
    for (const std::string& name : parsed->names) host /= matching_entry(host, name);
    return host;
}

}  // namespace vestra::platform::fs
