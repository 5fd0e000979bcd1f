#pragma once
// A machine ready for sites: base folder C:\www, calls by parameter name with
// defaults, and the probes that show what a site operation made or left.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "host/member_table.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/volume_quota.h"
#include "platform/security/file_security.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "support/temp_machine.h"

namespace vestra::testing {

namespace metabase = platform::metabase;
using base::Variant;
using Named = std::map<std::string, Variant>;

// createsite's arguments for a plain site "bob" on C:\www: volume quota, IIS FTP,
// no pool of its own.
inline Named site_defaults() {
    return {{"ifid", "1"},     {"ftpid", "1"},       {"ftpuser", "bob"},      {"password", "Pa55-word"},
            {"idip", ""},      {"webport", ""},      {"domain", ""},          {"hostdomain", "example.com"},
            {"doc", ""},       {"iisnum", "0"},      {"maxnum", "0"},         {"spacenum", "50"},
            {"path", "C:\\www"}, {"iissapp", ""},    {"cpubfb", ""},          {"cputime", ""},
            {"cpucs", ""},     {"log", "1"},         {"servuftpnum", "0"},    {"servupath", ""},
            {"csnum", "4"},    {"numid", ""},        {"sdomain", ""},         {"usergroup", "Users"},
            {"quota", "1"},    {"webpage", ""}};
}

class SiteMachine : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        std::filesystem::create_directories(win("C:\\www"));
    }

    // The own arguments of `member` by name, in order (others Empty).
    static std::vector<Variant> arguments(std::string_view member, const Named& named) {
        std::vector<Variant> list;
        for (const auto& entry : host::host_member_table()) {
            if (entry.name != member) continue;
            for (std::string_view p : entry.params) {
                const auto it = named.find(std::string(p));
                list.push_back(it == named.end() ? Variant() : it->second);
            }
        }
        return list;
    }
    // Calls `member` with its own arguments by name (others Empty); the arguments
    // as the member left them are kept in `args`.
    com::CallResult run(std::string_view member, const Named& named) {
        args = arguments(member, named);
        return host->invoke(member, args);
    }
    // createsite with the defaults changed by `changes`; the result as text.
    std::string create(const Named& changes = {}) {
        Named named = site_defaults();
        for (const auto& [k, v] : changes) named[k] = v;
        return text_of(run("createsite", named));
    }

    bool node_exists(const std::string& path) {
        try {
            metabase::bind(*machine, path);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    std::string site(const std::string& number) { return "IIS://127.0.0.1/W3SVC/" + number; }
    metabase::Value prop(const std::string& path, const char* name) { return metabase::bind(*machine, path).get(name); }
    bool has_own(const std::string& path, const char* name) {
        for (auto& [n, v] : metabase::bind(*machine, path).own_properties())
            if (n == name) return true;
        return false;
    }

    std::optional<platform::winnt::Account> account(const std::string& name) {
        return platform::winnt::find_account(*machine, name);
    }
    bool logs_on(const std::string& name, const std::string& password) {
        return platform::winnt::logon_user(*machine, name, password);
    }
    bool folder(const std::string& windows_path) { return std::filesystem::is_directory(win(windows_path)); }
    std::vector<platform::quota::QuotaEntry> volume_quotas() {
        return platform::quota::volume_quota_entries(*machine, 'c');
    }
    size_t dacl_entries(const std::string& windows_path) {
        return platform::security::get_file_security(*machine, windows_path).size();
    }

    void fault(const char* layer, const char* operation, const char* target, int32_t number = -7) {
        platform::machine::add_fault_rule(machine->store(), {0, layer, operation, target, number, "injected"});
    }

    std::vector<Variant> args;
};

}  // namespace vestra::testing
