/*
 * Looks host names up in a Windows-style hosts file. The text is split into lines at CR or LF and
 * each line into blank-separated words up to a "#". The first line whose leading word is an IPv4
 * or IPv6 address and whose later words include the name gives that address. hosts_file_address
 * reads the machine's file under windir and treats any read error as no match.
 */
#include "platform/inet/hosts_file.h"

#include <arpa/inet.h>

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace vestra::platform::inet {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The blank-separated words of one line, up to its comment.
std::vector<std::string_view> words_of(std::string_view line) {
    // With no "#" the find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word: a NUL inside would end it early for inet_pton.
bool is_address(std::string_view word) {
    if (word.find('\0') != std::string_view::npos) return false;
    // inet_pton needs a NUL-terminated string; the buffer is sized for an IPv6 address, which also
    // holds an IPv4 one.
    const std::string text(word);
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

// CRLF line ends suit a Windows file; the parser accepts them because CR and LF each end a line.
const std::string_view kDefaultHostsText =
    "# Names this machine resolves before it asks its DNS servers: one line each,\r\n"
    "# the address first, then its host names, separated by blanks.\r\n"
    "\r\n"
    "127.0.0.1       localhost\r\n"
    "::1             localhost\r\n";

std::optional<std::string> address_in_hosts_text(std::string_view text, std::string_view host_name) {
    // An empty name matches no line.
    if (host_name.empty()) return std::nullopt;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const auto words = words_of(text.substr(0, end));
        // For "a\r\nb" the first pass takes "a" and drops two bytes; the lone "\n" then gives an
        // empty line, which is skipped, and "b" follows. The last line without a newline consumes
        // the rest.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Skips blank and comment lines and an address that names no host.
        if (words.size() < 2 || !is_address(words[0])) continue;
        for (size_t i = 1; i < words.size(); ++i)
            if (fs::same_name(words[i], host_name)) return std::string(words[0]);
    }
    return std::nullopt;
}

std::string hosts_file_path(machine::Machine& machine) {
    return machine.windir() + "\\System32\\drivers\\etc\\hosts";
}

std::optional<std::string> hosts_file_address(machine::Machine& machine, std::string_view host_name) {
    // An address stands for itself, as on Windows: no line of the file applies.
    if (is_address(host_name)) return std::nullopt;
    try {
        return address_in_hosts_text(fs::read_file(machine, hosts_file_path(machine)), host_name);
    } catch (const base::Error&) {
        return std::nullopt;  // no hosts file: the system's resolver alone
    }
}

}  // namespace vestra::platform::inet
