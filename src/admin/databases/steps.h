#pragma once
// The one runner of the database operations: every step is sent in its order on
// one connection, a failing step does not stop the ones after it, and the body
// tests once at the end whether any failed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/pending_error.h"
#include "platform/machine/machine.h"
#include "platform/odbc/connection.h"

namespace vestra::admin::databases {

struct Step {
    // The statement; nullopt when a value could not go into it: the step fails
    // and nothing is sent.
    std::optional<std::string> sql;
    // When this step fails, no later step is sent: it creates or attaches the
    // database, and a failure means the name may be someone else's database.
    bool guards_rest = false;
};

// Sends the steps on `connection` (nullptr when it could not be opened: every
// step fails); failures are left pending in `error`. False when a guarding step
// failed and the rest were not sent.
bool send_steps(platform::odbc::Connection* connection, const std::vector<Step>& steps, base::PendingError& error);

// How long a connection attempt (handshake and login included) and one
// statement may take: the machine's count settings `connect_setting` and
// "database_statement_seconds".
struct Waits {
    int connect_seconds;
    int statement_seconds;
};
Waits database_waits(platform::machine::Machine& machine, std::string_view connect_setting);

// Whether `name` equals one of `names`, letter case aside (ASCII).
bool is_one_of_any_case(std::string_view name, std::initializer_list<std::string_view> names);

// Whether `name`, put after a folder and "\", names an item directly in that
// folder exactly as it stands: one name, no "..", no separator, no character
// Windows refuses, no trailing dot or blank that Windows would drop, and no
// device name (platform/fs/names.h), which names no item of the folder.
bool is_one_folder_entry(std::string_view name);

}  // namespace vestra::admin::databases
