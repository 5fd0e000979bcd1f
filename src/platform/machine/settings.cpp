#include "platform/machine/settings.h"

#include <unistd.h>

#include <cctype>

#include "platform/machine/machine.h"

namespace vestra::platform::machine {
namespace {

const Settings& defaults() {
    static const Settings values = {
        {"code_page", "936"},
        {"windir", "C:\\WINDOWS"},
        {"os_caption", "Microsoft(R) Windows(R) Server 2003, Enterprise Edition"},
        {"os_version", "5.2.3790"},
        // How long an operation waits for the archiver before ending it.
        {"archiver_wait_seconds", "1800"},
        // How long one fetch (OpenURL) may take in all, redirects included; also
        // how long a mail operation waits for its turn on a mail site.
        {"fetch_wait_seconds", "300"},
        // How long a call waits for a machine lock (one account's space, ...).
        {"lock_wait_seconds", "60"},
        // How many requests vestra-page serves at once; beyond them it answers 503.
        {"page_max_workers", "64"},
        // How long a database connection attempt (handshake and login included)
        // and one database statement may take.
        {"sqlserver_connect_seconds", "60"},
        {"mysql_connect_seconds", "15"},
        {"database_statement_seconds", "30"},
    };
    return values;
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
    const auto& d = defaults();
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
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
