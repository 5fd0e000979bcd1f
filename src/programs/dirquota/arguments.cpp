/*
 * Reads "quota add|modify|delete" and its options into a Parsed. The scan stops at the first error
 * found, and that message becomes Parsed::error; an empty error means the command is good. Limits
 * are converted to bytes while the arguments are read.
 */
#include "programs/dirquota/arguments.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/ascii.h"

namespace vestra::programs::dirquota {
namespace {

bool is(const std::string& arg, const char* word) { return base::equal_ignoring_case(arg, word); }

// The value of "/Name:value" when `arg` is that option.
std::optional<std::string> option_value(const std::string& arg, const char* name) {
    // The prefix is compared in any case, so "/PATH:D:\x" gives "D:\x"; the value may be empty.
    const std::string prefix = std::string("/") + name + ":";
    if (!base::equal_ignoring_case(std::string_view(arg).substr(0, prefix.size()), prefix))
        return std::nullopt;
    return arg.substr(prefix.size());
}

// "100mb", "1.5GB", "512KB" -> bytes.
std::optional<int64_t> limit_bytes(const std::string& text) {
    static const std::pair<const char*, double> units[] = {
        {"kb", 1024.0}, {"mb", 1048576.0}, {"gb", 1073741824.0}, {"tb", 1099511627776.0}};
    for (const auto& [unit, factor] : units) {
        // The unit is the last two characters. A unit alone, as in "mb", is skipped by the length
        // test, and no known unit gives nullopt.
        if (text.size() <= 2 || !base::equal_ignoring_case(std::string_view(text).substr(text.size() - 2), unit)) continue;
        double n = 0;
        const char* end = text.data() + text.size() - 2;
        const auto [stop, ec] = std::from_chars(text.data(), end, n);
        // The whole number before the unit must parse, so "5 mb" fails. A negative value or NaN
        // fails the !(n >= 0) test, and products above 9.2e18 are refused so they fit int64_t.
        // "1.5GB" gives 1610612736.
        if (ec != std::errc() || stop != end || !(n >= 0) || n * factor > 9.2e18) return std::nullopt;
        return static_cast<int64_t>(std::llround(n * factor));
    }
    return std::nullopt;
}

}  // namespace

Parsed parse_arguments(const std::vector<std::string>& args) {
    Parsed parsed;
    Command& c = parsed.command;
    if (args.size() < 2 || !is(args[0], "quota")) {
        parsed.error = "Error: Invalid command.";
        return parsed;
    }
    if (is(args[1], "add")) c.action = Action::add;
    else if (is(args[1], "modify")) c.action = Action::modify;
    else if (is(args[1], "delete")) c.action = Action::remove;
    else {
        parsed.error = "Error: Invalid command: " + args[1];
        return parsed;
    }
    bool have_path = false;
    // Stops at the first argument that sets an error.
    for (size_t i = 2; i < args.size() && parsed.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (auto path = option_value(arg, "path")) {
            c.path = *path;
            // A repeated /Path replaces the earlier one; an empty value leaves the path missing.
            have_path = !path->empty();
        } else if (auto limit = option_value(arg, "limit")) {
            c.limit = limit_bytes(*limit);
            if (!c.limit) parsed.error = "Error: Invalid value for /Limit: " + *limit;
        } else if (is(arg, "/reset-peakusage") && c.action == Action::modify) {
            // Peak usage is not tracked here: nothing to reset.
        } else if (is(arg, "/quiet") && c.action == Action::remove) {
            c.quiet = true;
        } else {
            parsed.error = "Error: Invalid switch: " + arg;
        }
    }
    // The path is checked before the limit, and only add requires a limit.
    if (parsed.error.empty() && !have_path) parsed.error = "Error: /Path is required.";
    if (parsed.error.empty() && c.action == Action::add && !c.limit) parsed.error = "Error: /Limit is required.";
    return parsed;
}

}  // namespace vestra::programs::dirquota
