/*
 * Converts between automation dates (a double count of days since 1899-12-30) and calendar fields,
 * and formats dates as text. Both directions work through day counts from 1970-01-01 with the
 * civil-calendar algorithms, shifted by kEpochOffset. make_date checks every field except the year
 * first; date_fields rounds to the nearest second; date_text picks its form from the parts that
 * are non-zero.
 */
#include "base/date.h"

#include <cmath>
#include <cstdio>

namespace vestra::base {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
long days_from_civil(long y, unsigned m, unsigned d) {
    // Counts January and February as part of the previous year, so that the leap day falls at the
    // end of the counted year.
    y -= m <= 2;
    // Floor division, so that negative years fall into the right 400-year era.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of days_from_civil: for example, z = 0 gives 1970-01-01.
void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long>(yoe) + era * 400 + (m <= 2));
}

constexpr long kEpochOffset = 25569;  // 1970-01-01 as an automation date

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

}  // namespace

std::optional<Date> make_date(const DateTime& f) {
    // The year is not range-checked; days_in_month uses it only to decide whether February has 29
    // days.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > days_in_month(f.year, f.month) ||
        f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
        return std::nullopt;
    const long day = days_from_civil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) +
                     kEpochOffset;
    // The time of day as a fraction of a day: 12:00:00 gives 0.5.
    const double time = (f.hour * 3600 + f.minute * 60 + f.second) / 86400.0;
    // Automation dates before 1899-12-30 count the time away from zero.
    const double days = static_cast<double>(day);
    // For example, 1899-12-29 12:00 is day -1 with time 0.5, which gives -1.5, not -0.5.
    return Date{day >= 0 ? days + time : days - time};
}

DateTime date_fields(const Date& date) {
    const double whole = std::trunc(date.days);
    // Takes the fraction's magnitude, because negative dates store the time away from zero.
    long seconds = std::lround(std::fabs(date.days - whole) * 86400.0);
    long day = static_cast<long>(whole);
    // Rounding can reach a whole day: 0.9999999 rounds to 86400 seconds and carries into day 1 at
    // 0:00:00; for negative dates the carry moves further from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += date.days < 0 ? -1 : 1;
    }
    DateTime f;
    civil_from_days(day - kEpochOffset, f.year, f.month, f.day);
    f.hour = static_cast<int>(seconds / 3600);
    f.minute = static_cast<int>(seconds / 60 % 60);
    f.second = static_cast<int>(seconds % 60);
    return f;
}

std::string date_text(const Date& date) {
    const DateTime f = date_fields(date);
    const bool has_time = f.hour || f.minute || f.second;
    // Day 0 (1899-12-30) prints as a time alone.
    const bool has_date = std::trunc(date.days) != 0;
    char buf[64];
    if (has_date && has_time)
        std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                      f.second);
    else if (has_date)
        std::snprintf(buf, sizeof buf, "%d/%d/%d", f.year, f.month, f.day);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", f.hour, f.minute, f.second);
    return buf;
}

}  // namespace vestra::base
