/*
 * Turns WMI date-time texts into dates and counts whole hour marks between two dates by numbering
 * each date's hour since the automation epoch.
 */
#include "web/figures/wmi_date.h"

#include <cctype>
#include <cmath>

#include "base/date.h"

namespace vestra::web::figures {
namespace {

// Callers check first that every character read is a digit.
int digits(std::string_view text, size_t from, size_t count) {
    int n = 0;
    for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
}

// Hours since the automation epoch, counted on the calendar fields.
int64_t hour_number(const base::Date& date) {
    const base::DateTime f = base::date_fields(date);
    const auto midnight = base::make_date({f.year, f.month, f.day, 0, 0, 0});
    // Minutes and seconds are dropped, so 10:59 and 11:01 get numbers one apart.
    return static_cast<int64_t>(std::llround(midnight->days)) * 24 + f.hour;
}

}  // namespace

std::optional<base::Date> wmi_date(std::string_view text) {
    // Fewer than fourteen characters cannot hold all six fields.
    if (text.size() < 14) return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Automation dates hold the years 100 to 9999.
    if (digits(text, 0, 4) < 100) return std::nullopt;
    return base::make_date({digits(text, 0, 4), digits(text, 4, 2), digits(text, 6, 2), digits(text, 8, 2),
                            digits(text, 10, 2), digits(text, 12, 2)});
}

int64_t hour_boundaries(const base::Date& from, const base::Date& to) { return hour_number(to) - hour_number(from); }

}  // namespace vestra::web::figures
