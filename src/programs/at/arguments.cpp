/*
 * Turns an at.exe command line into a Command. parse_arguments picks the form by the first
 * argument: "/delete", an all-digit job ID, or a time. It then hands the rest to parse_delete or
 * parse_add. minute_of_day and days_of convert the time and the day list. time_text turns minutes
 * back into the listing's 12-hour text. Every parser returns nullopt on the first break of the
 * syntax and never throws.
 */
#include "programs/at/arguments.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/fields.h"

namespace vestra::programs::at {
namespace {

using base::equal_ignoring_case;

// True for 1 to `most` ASCII digits; the length cap also keeps the later stoi and stoll calls
// within range.
bool digits(std::string_view text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Hours take one or two digits and minutes exactly two, so "3:5" fails. For example, "3:05PM"
// splits into "3", "05" and "PM" and gives 3 % 12 + 12 = 15, so 15 * 60 + 5 = 905.
std::optional<int> minute_of_day(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view hours = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    std::string_view minutes = rest.substr(0, std::min<size_t>(2, rest.size()));
    std::string_view suffix = rest.substr(minutes.size());
    if (!digits(hours, 2) || minutes.size() != 2 || !digits(minutes, 2)) return std::nullopt;
    int h = std::stoi(std::string(hours));
    const int m = std::stoi(std::string(minutes));
    if (m > 59) return std::nullopt;
    // Without a suffix the clock is 24-hour, so "23:59" is 1439 and "24:00" fails.
    if (suffix.empty()) return h <= 23 ? std::optional(h * 60 + m) : std::nullopt;
    const bool am = equal_ignoring_case(suffix, "A") || equal_ignoring_case(suffix, "AM");
    const bool pm = equal_ignoring_case(suffix, "P") || equal_ignoring_case(suffix, "PM");
    // With a suffix only hours 1 to 12 pass. "12:30AM" gives 12 % 12 = 0, so 30, and "12:00PM"
    // gives 720.
    if ((!am && !pm) || h < 1 || h > 12) return std::nullopt;
    h = h % 12 + (pm ? 12 : 0);
    return h * 60 + m;
}

// The days as at.exe keeps them: names in their own spelling, month days as digits.
std::optional<std::vector<std::string>> days_of(std::string_view text) {
    // A name matches a whole field in any case and is stored in the table's spelling, so "th"
    // becomes "Th" and never matches "T".
    static constexpr std::string_view kNames[] = {"M", "T", "W", "Th", "F", "S", "Su"};
    std::vector<std::string> days;
    for (const std::string_view day : base::split_fields(text, ',')) {
        const auto name = std::find_if(std::begin(kNames), std::end(kNames), [&](std::string_view n) { return equal_ignoring_case(n, day); });
        if (name != std::end(kNames)) {
            days.emplace_back(*name);
        } else if (digits(day, 2) && std::stoi(std::string(day)) >= 1 && std::stoi(std::string(day)) <= 31) {
            // Month days are stored without leading zeros ("07" becomes "7"); duplicates are kept.
            days.push_back(std::to_string(std::stoi(std::string(day))));
        } else {
            return std::nullopt;
        }
    }
    return days;
}

// `command` comes by value and may already carry an ID. Every later argument must be "/yes", which
// may repeat.
std::optional<Command> parse_delete(const std::vector<std::string>& args, size_t at, Command command) {
    command.action = Action::remove;
    for (; at < args.size(); ++at) {
        if (equal_ignoring_case(args[at], "/yes")) command.yes = true;
        else return std::nullopt;
    }
    return command;
}

std::optional<Command> parse_add(const std::vector<std::string>& args, int minute) {
    Command command;
    command.action = Action::add;
    command.job.minute_of_day = minute;
    size_t at = 1;
    bool days_given = false;
    // Switches are read only while arguments start with "/". A second /every or /next fails,
    // because days_given sends it to the else branch.
    for (; at < args.size() && args[at].starts_with('/'); ++at) {
        const std::string& arg = args[at];
        const size_t colon = arg.find(':');
        const std::string_view name = std::string_view(arg).substr(0, colon);
        if (equal_ignoring_case(arg, "/interactive")) {
            command.job.interactive = true;
        } else if ((equal_ignoring_case(name, "/every") || equal_ignoring_case(name, "/next")) && colon != std::string::npos && !days_given) {
            auto days = days_of(std::string_view(arg).substr(colon + 1));
            if (!days) return std::nullopt;
            command.job.days = std::move(*days);
            command.job.every = equal_ignoring_case(name, "/every");
            days_given = true;
        } else {
            return std::nullopt;
        }
    }
    if (at == args.size()) return std::nullopt;
    // Everything after the switches, later "/" arguments included, is joined with single spaces
    // into the command. No argument after them, or only empty ones, fails.
    for (; at < args.size(); ++at) command.job.command += (command.job.command.empty() ? "" : " ") + args[at];
    if (command.job.command.empty()) return std::nullopt;
    return command;
}

}  // namespace

std::optional<Command> parse_arguments(const std::vector<std::string>& args) {
    Command command;
    // No arguments at all means list.
    if (args.empty()) return command;
    if (equal_ignoring_case(args[0], "/delete")) return parse_delete(args, 1, command);
    // An ID is at most 9 digits; it may stand alone (show) or take /delete, and nothing else.
    if (digits(args[0], 9)) {
        command.id = std::stoll(args[0]);
        if (args.size() == 1) {
            command.action = Action::show;
            return command;
        }
        if (equal_ignoring_case(args[1], "/delete")) return parse_delete(args, 2, command);
        return std::nullopt;
    }
    if (const auto minute = minute_of_day(args[0])) return parse_add(args, *minute);
    return std::nullopt;
}

// For example, 905 gives h=15 and m=5, so "3:05 PM"; 0 gives "12:00 AM".
std::string time_text(int minute_of_day) {
    const int h = minute_of_day / 60, m = minute_of_day % 60;
    const std::string minutes = (m < 10 ? "0" : "") + std::to_string(m);
    return std::to_string(h % 12 == 0 ? 12 : h % 12) + ":" + minutes + (h < 12 ? " AM" : " PM");
}

}  // namespace vestra::programs::at
