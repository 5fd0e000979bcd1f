// hosts [add ADDRESS NAME | remove NAME]: the machine's hosts file, which names
// addresses before the system's resolver is asked.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/inet/hosts_file.h"
#include "platform/machine/machine_key_lock.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

constexpr const char* kUsage = "usage: vestra-machine hosts [add ADDRESS NAME | remove NAME]\n";

// A host name the file can hold as one word: no blank, comment sign or control character.
bool host_name_passes(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 0x7f) return false;
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line without the words that are `name`; the empty text when only its
// address would be left. Lines that do not name it are kept as they are.
std::string without_name(const std::string& line, std::string_view name) {
    const size_t comment = line.find('#');
    std::vector<std::string> words;
    for (size_t i = 0; i < std::min(comment, line.size());) {
        while (i < line.size() && i < comment && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && i < comment && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    std::string kept;
    bool named = false;
    size_t names = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && platform::fs::same_name(words[i], name)) {
            named = true;
            continue;
        }
        kept += (kept.empty() ? "" : " ") + words[i];
        names += i > 0;
    }
    if (!named) return line;
    if (names == 0) return "";
    return comment == std::string::npos ? kept : kept + " " + line.substr(comment);
}

std::string removed(const std::string& text, std::string_view name) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        const std::string kept = without_name(line, name);
        if (!kept.empty() || line.empty()) out += kept + (cr ? "\r" : "") + (end < text.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

int hosts(const std::vector<std::string>& args) {
    auto machine = platform::machine::Machine::open_default();
    const std::string file = platform::inet::hosts_file_path(*machine);
    auto read = [&] { return platform::fs::file_exists(*machine, file) ? platform::fs::read_file(*machine, file) : ""; };
    if (args.empty()) {
        std::cout << file << "\n" << read();
        return 0;
    }
    // A change reads, edits and replaces the whole file: changes from several
    // processes at once take turns, so that none is lost.
    const auto turn = [&] { return platform::machine::MachineKeyLock(*machine, "hosts file"); };
    if (args[0] == "add" && args.size() == 3) {
        if (!platform::inet::is_address(args[1]) || !host_name_passes(args[2])) {
            std::cerr << "vestra-machine: not an IPv4 or IPv6 address and a host name: " << args[1] << " " << args[2]
                      << "\n";
            return 2;
        }
        const platform::machine::MachineKeyLock held = turn();
        std::string text = read();
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        platform::fs::replace_file(*machine, file, text + args[1] + " " + args[2] + "\r\n");
        return 0;
    }
    if (args[0] == "remove" && args.size() == 2 && host_name_passes(args[1])) {
        const platform::machine::MachineKeyLock held = turn();
        const std::string text = read();
        const std::string kept = removed(text, args[1]);
        if (kept == text) {
            std::cerr << "vestra-machine: the hosts file names no '" << args[1] << "'\n";
            return 1;
        }
        platform::fs::replace_file(*machine, file, kept);
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

const CommandRegistrar registrar{
    {"hosts",
     "  hosts                        show the machine's hosts file (its Windows path first)\n"
     "  hosts add ADDRESS NAME       add the line \"ADDRESS NAME\" (an IPv4 or IPv6 address)\n"
     "  hosts remove NAME            take NAME (any case) off every line; a line left without\n"
     "                               names goes; exit status 1 when no line names it. Changes from\n"
     "                               several processes take turns (at most lock_wait_seconds each)",
     &hosts}};

}  // namespace
}  // namespace vestra::tools::machine_cli
