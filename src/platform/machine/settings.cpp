#include "platform/machine/settings.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "platform/machine/machine.h"

namespace vestra::platform::machine {
namespace {

const Settings& defaults() {
    static const Settings values = {
        {"code_page", "936"},
        {"windir", "C:\\WINDOWS"},
        {"os_caption", "Microsoft(R) Windows(R) Server 2003, Enterprise Edition"},
        {"os_version", "5.2.3790"},
    };
    return values;
}

constexpr int64_t kDay = 24 * 60 * 60;

// Every time and count setting: its default and the range a stored value must lie in.
constexpr CountSetting kCountSettings[] = {
    // How long an operation waits for the archiver before ending it.
    {"archiver_wait_seconds", 1800, 1, kDay},
    // How long one fetch (OpenURL) may take in all, redirects included; also
    // how long a mail operation waits for its turn on a mail site.
    {"fetch_wait_seconds", 300, 1, kDay},
    // How long the master waits for a forwarded operation to answer.
    {"forward_wait_seconds", 3600, 1, kDay},
    // How long a call waits for a machine lock (one account's space, ...); 0: no wait.
    {"lock_wait_seconds", 60, 0, kDay},
    // How many requests vestra-page serves at once; beyond them it answers 503.
    {"page_max_workers", 64, 1, 4096},
    // How long vestra-page waits for a whole request head.
    {"page_head_seconds", 30, 1, 3600},
    // How many connections vestra-page keeps open for one client address; one
    // beyond is answered 503. A panel's calls at once stay far below it.
    {"page_connections_per_address", 512, 1, 65535},
    // How long a database connection attempt (handshake and login included)
    // and one database statement may take.
    {"sqlserver_connect_seconds", 60, 1, kDay},
    {"mysql_connect_seconds", 15, 1, kDay},
    {"database_statement_seconds", 30, 1, kDay},
};

const CountSetting* count_setting_of(std::string_view key) {
    for (const CountSetting& s : kCountSettings)
        if (s.key == key) return &s;
    return nullptr;
}

std::optional<int64_t> whole_number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// A NetBIOS name: upper case, at most 15 characters, no dots.
std::string netbios_name_of_host() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !*host) return "VESTRA-HOST";
    std::string name;
    for (const char* p = host; *p && *p != '.' && name.size() < 15; ++p)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return name;
}

}  // namespace

void migrate_settings(Store& store) {
    store.migrate("settings", {"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"});
}

Settings read_settings(Store& store) {
    Settings stored;
    auto q = store.prepare("SELECT key, value FROM settings");
    while (q.step()) stored.emplace(q.text(0), q.text(1));
    return stored;
}

std::string setting_or_default(const Settings& stored, std::string_view key) {
    if (auto it = stored.find(key); it != stored.end()) return it->second;
    if (const CountSetting* count = count_setting_of(key)) return std::to_string(count->fallback);
    const auto& d = defaults();
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
}

int64_t count_setting_or_default(const Settings& stored, std::string_view key) {
    const CountSetting* count = count_setting_of(key);
    if (!count) throw std::logic_error("not a count setting: " + std::string(key));
    const auto it = stored.find(key);
    if (it == stored.end()) return count->fallback;
    const auto value = whole_number(it->second);
    return value && *value >= count->least && *value <= count->most ? *value : count->fallback;
}

std::optional<std::string> refused_setting_value(std::string_view key, std::string_view value) {
    const CountSetting* count = count_setting_of(key);
    if (!count) return std::nullopt;
    const auto number = whole_number(value);
    if (number && *number >= count->least && *number <= count->most) return std::nullopt;
    return std::string(key) + " takes a whole number from " + std::to_string(count->least) + " to " +
           std::to_string(count->most) + ", not '" + std::string(value) + "'";
}

void write_setting(Store& store, std::string_view key, std::string_view value) {
    store.prepare("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

void seed_settings(Machine& machine) {
    if (machine.setting("computer_name").empty()) machine.set_setting("computer_name", netbios_name_of_host());
}

}  // namespace vestra::platform::machine
