/*
 * Makes a local Windows account in the steps the header lists, and gives the local time text for
 * notes. Only a failed bind or Create ends creation early; every later step is attempted, with
 * failures left pending in the caller's error, so the caller decides what a pending error means.
 */
#include "accounts/windows/local_account.h"

#include "accounts/windows/account_names.h"
#include "accounts/windows/required.h"
#include "base/date.h"
#include "platform/machine/clock.h"

namespace vestra::accounts::windows {

using platform::winnt::Computer;
using platform::winnt::User;

std::string now_text(platform::machine::Machine& machine) {
    const auto now = base::make_date(platform::machine::local_time(machine.now()));
    if (!now) throw base::Error(base::errors::unspecified, "the local time cannot be read");
    return base::date_text(*now);
}

std::optional<Computer> create_local_account(platform::machine::Machine& machine, const base::Variant& name,
                                             std::string_view password, const AccountTexts& texts, int32_t flags,
                                             base::PendingError& error) {
    std::optional<Computer> computer;
    std::optional<User> user;
    error.attempt([&] { computer = Computer::bind(machine, platform::winnt::local_computer_path(machine)); });
    error.attempt([&] {
        // The name is checked inside the Create step, so a name that would address another object
        // becomes a pending error exactly like a failed Create.
        const auto checked = account_name(name);
        if (!checked) throw base::Error(base::errors::invalid_argument, "Invalid procedure call or argument");
        user = required(computer).create_user(*checked);
    });
    // user stays empty when the bind or Create failed, so nothing more is tried on it.
    if (!user) return std::nullopt;
    error.attempt([&] { user->set_info(); });
    error.attempt([&] { user->set_password(password); });
    error.attempt([&] { user->put_full_name(texts.full_name()); });
    error.attempt([&] { user->put_description(texts.description()); });
    error.attempt([&] { user->put_user_flags(flags); });
    error.attempt([&] { user->set_info(); });
    return computer;
}

}  // namespace vestra::accounts::windows
