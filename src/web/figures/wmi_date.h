#pragma once
// WMI date-time texts and the hour count of the server figures.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/variant.h"

namespace vestra::web::figures {

// The local date and time that the first fourteen characters of a WMI date-time
// text give (yyyymmddHHMMSS); the fraction and zone after them are ignored.
// nullopt when they are no valid date.
std::optional<base::Date> wmi_date(std::string_view text);

// The number of hour boundaries from `from` to `to` (10:59 to 11:01 counts 1),
// negative when `to` is earlier.
int64_t hour_boundaries(const base::Date& from, const base::Date& to);

}  // namespace vestra::web::figures
