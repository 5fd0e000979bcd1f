/*
 * Turns a driver and its settings into a named section of odbc.ini in the driver registry folder.
 * data_source() builds the section text and names it by its hash. Through add_section() it appends
 * the section once per process, under an flock that other processes writing the file take too. The
 * same driver and settings always give the same name.
 */
#include "platform/odbc/data_sources.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <mutex>

#include "base/error.h"
#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc::detail {
namespace {

bool plain(const std::string& value) {
    return std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '_';
    });
}

[[noreturn]] void fail(const char* what) { throw base::Error(base::errors::unspecified, what); }

// Data source names hold at most 32 characters: a 64-bit FNV-1a of the section.
std::string name_of(const std::string& section) {
    // FNV-1a's 64-bit offset basis and prime; the 16 hex digits after "vestra-" make 23
    // characters.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : section) hash = (hash ^ c) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string name = "vestra-";
    for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xf];
    return name;
}

// Appends `section` under `header` unless it is there, under a lock that other
// processes writing the file take too; raises when the name holds another one.
void add_section(const std::string& header, const std::string& section) {
    const int fd = ::open(data_source_file().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) fail("the data source file cannot be opened");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (flock(fd, LOCK_EX) != 0) fail("the data source file cannot be locked");
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Reads the whole file from its start with pread, each read at the length gathered so far,
    // since O_APPEND only governs writes.
    while ((got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    // The leading newline lets a header on the file's first line match the same "\n[name]\n"
    // search as later ones.
    text = "\n" + text;
    // An identical section already in the file is reused, not written again.
    if (text.find("\n" + header + "\n" + section) != std::string::npos) return;
    // The same name over a different body means two sections hashed alike.
    if (text.find("\n" + header + "\n") != std::string::npos) fail("a data source of that name holds other settings");
    const std::string whole = header + "\n" + section;
    if (write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
        fail("the data source file cannot be written");
}

}  // namespace

const std::string& data_source_file() {
    static const std::string file = driver_registry_folder() + "/odbc.ini";
    return file;
}

std::string data_source(const std::string& driver, const Settings& settings) {
    std::string section = "Driver = " + driver + "\n";
    for (const auto& [key, value] : settings) {
        // A key or value outside letters, digits and ".:-_" could break the ini line, so it is
        // refused before anything is written.
        if (!plain(key) || !plain(value)) fail("a data source setting that an ini file cannot carry");
        section += key + " = " + value + "\n";
    }
    const std::string name = name_of(section);
    static std::mutex mutex;
    // Names this process has already written; later calls with the same section skip the file, and
    // the mutex guards the list across threads.
    static std::vector<std::string> known;
    std::lock_guard lock(mutex);
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        add_section("[" + name + "]", section);
        known.push_back(name);
    }
    return name;
}

}  // namespace vestra::platform::odbc::detail
