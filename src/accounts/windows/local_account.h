#pragma once
// The local-account steps of a new hosting account, shared with the setup tool,
// which gives the account its own texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/pending_error.h"
#include "base/variant.h"
#include "platform/machine/machine.h"
#include "platform/winnt/directory.h"

namespace vestra::accounts::windows {

// Texts made when they are put, so that a text that cannot be made (the local
// time unreadable) is a failed put, passed over like the others.
struct AccountTexts {
    std::function<std::string()> full_name;
    std::function<std::string()> description;
};

// Binds "WinNT://" + ComputerName and creates the user `name`; when the bind or
// the Create fails, the error is pending and nothing more is done (nullopt).
// Then SetInfo, SetPassword, the full name, the description, the flag word and
// SetInfo, each failure passed over (pending). A name that would address
// another object fails as the Create does. The account joins no group.
std::optional<platform::winnt::Computer> create_local_account(platform::machine::Machine& machine,
                                                              const base::Variant& name, std::string_view password,
                                                              const AccountTexts& texts, int32_t flags,
                                                              base::PendingError& error);

// The machine's local date and time as the script host writes Now; raises when
// the local time cannot be read.
std::string now_text(platform::machine::Machine& machine);

}  // namespace vestra::accounts::windows
