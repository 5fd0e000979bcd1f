#pragma once
// Automation dates <-> calendar fields.
#include <optional>
#include <string>

#include "base/variant.h"

namespace vestra::base {

struct DateTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

// Empty when a field is out of range (month 13, 31 February, hour 24...).
std::optional<Date> make_date(const DateTime& fields);
DateTime date_fields(const Date& date);  // rounded to the second
// "yyyy/m/d h:mm:ss", the machine's local date-time form.
std::string date_text(const Date& date);

}  // namespace vestra::base
