#pragma once
// Moments on the machine: seconds since the Unix epoch inside, local calendar
// time (the host's time zone) where Windows shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"

namespace vestra::platform::machine {

base::DateTime local_time(int64_t unix_seconds);
// The moment of a local calendar time; nullopt when the fields are no valid time.
std::optional<int64_t> moment_of_local(const base::DateTime& fields);
// Local time minus UTC at that moment, in minutes.
int utc_offset_minutes(int64_t unix_seconds);

// "YYYY-MM-DD HH:MM:SS" in local time, or "@SECONDS"; nullopt otherwise.
std::optional<int64_t> parse_moment(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string moment_text(int64_t unix_seconds);

}  // namespace vestra::platform::machine
