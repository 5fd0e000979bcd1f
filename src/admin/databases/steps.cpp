/*
 * Sends a list of statements in order on one connection and records each failure in a pending
 * error, stopping only after a failed guarding step. The file also reads the two time-out settings
 * and checks names against a list or as a single folder entry.
 */
#include "admin/databases/steps.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"

namespace vestra::admin::databases {

namespace {

// The error code for failures that are raised before any statement reaches the server.
constexpr int32_t kNotSent = -1;

}  // namespace

bool send_steps(platform::odbc::Connection* connection, const std::vector<Step>& steps, base::PendingError& error) {
    for (const Step& step : steps) {
        // attempt returns false when the lambda throws. A null connection or a missing sql
        // therefore counts as a failed step, just like a server error.
        const bool sent = error.attempt([&] {
            if (!connection) throw base::Error(kNotSent, "no connection");
            if (!step.sql) throw base::Error(kNotSent, "a value does not fit the statement");
            connection->execute(*step.sql);
        });
        // A failed step that does not guard the rest falls through, and the next step is still
        // sent.
        if (!sent && step.guards_rest) return false;
    }
    return true;
}

Waits database_waits(platform::machine::Machine& machine, std::string_view connect_setting) {
    // Both count settings are narrowed to int by static_cast.
    return {static_cast<int>(machine.count_setting(connect_setting)),
            static_cast<int>(machine.count_setting("database_statement_seconds"))};
}

bool is_one_of_any_case(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return base::equal_ignoring_case(name, n); });
}

bool is_one_folder_entry(std::string_view name) {
    // Rejects empty names, separators and device names before the path test, because these would
    // not name one item of the folder.
    if (name.empty() || name.find_first_of("\\/") != std::string_view::npos || platform::fs::is_device_name(name))
        return false;
    const std::string inside = "C:\\" + std::string(name);
    // The name is accepted only when path_beneath returns exactly the plain join under a fixed
    // root. Any name that it changes or refuses fails.
    return platform::fs::path_beneath("C:\\", name) == inside;
}

}  // namespace vestra::admin::databases
