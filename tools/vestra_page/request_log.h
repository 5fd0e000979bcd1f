#pragma once
// The page's log: one line a request on standard error, holding nothing of the
// query (no argument, token or digest) and no result text.
#include <chrono>
#include <string>
#include <string_view>

namespace vestra::tools::page {

// "<UTC time> <client> <member> <HTTP status> <outcome> <milliseconds>ms\n"; the
// member is the name in the target's path, other bytes than letters, digits, "_"
// and "-" shown as "?", "-" when there is none.
std::string log_line(std::chrono::system_clock::time_point at, std::string_view client, std::string_view target,
                     int status, std::string_view outcome, std::chrono::steady_clock::duration took);

// Writes the line with one write, so lines of parallel requests never mix.
void write_log_line(const std::string& line);

}  // namespace vestra::tools::page
