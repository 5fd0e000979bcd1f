#pragma once
// Inside the odbc layer: data sources, so that a login and a password can be
// handed to a driver apart from any text it parses (SQLConnect). They live in
// odbc.ini beside the project's driver registrations, which ODBCINI and
// ODBCSYSINI both name (no one's own ~/.odbc.ini is read): one section per set
// of settings, named by a digest of them, written once and never changed, and holding no
// login or password.
#include <string>
#include <utility>
#include <vector>

namespace vestra::platform::odbc::detail {

using Settings = std::vector<std::pair<std::string, std::string>>;

const std::string& data_source_file();
// The name of the data source of `driver` with `settings`, added to the file
// when it is not there yet. Raises when a value holds anything but letters,
// digits and ".:-_" (an ini file could not carry it as it is).
std::string data_source(const std::string& driver, const Settings& settings);

}  // namespace vestra::platform::odbc::detail
