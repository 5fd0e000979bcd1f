#pragma once
// Rewrites of the ini account store (ServUdaemon.ini): each takes the whole file
// and gives the whole new text. Each also puts "ReloadSettings=True" after the
// "[GLOBAL]" lines of the part it copies ahead of its change (the editors: every
// one), which tells the FTP server to read the file again.
//
// The store's "[Domain1]" section lists the accounts as "User<n>=<name>|1|0",
// numbered from 1 without gaps; each account has an eight-line section headed
// "[USER=<name>|1]". Rewrites renumber only the account lines of "[Domain1]",
// each keeping its value up to a second "=", and never edit past the end of a
// section (the next line starting with "[").
#include <functional>
#include <string>
#include <string_view>

namespace vestra::accounts::ftp_stores::ini_store {

// The eight-line section of a new account, lines ended by CR LF.
std::string account_section(std::string_view ftpuser, std::string_view salted_hash, std::string_view home,
                            std::string_view space_bytes, std::string_view last_change);

// Adds the account line of `ftpuser` last in "[Domain1]" (added when missing)
// and `section` at the end; empty lines are dropped. Only the lines before
// "[Domain1]" get reload lines. An existing account of the name is not looked for.
std::string with_account_added(std::string_view file, std::string_view ftpuser, std::string_view section);
// Removes the first account line of `ftpuser` and every section of that name
// after it; empty lines stay, and only the lines before the account line get
// reload lines. Without such a line nothing is removed.
std::string with_account_removed(std::string_view file, std::string_view ftpuser);
// In every section of `ftpuser`, line `offset` after the header (1 = the next
// line) becomes `line()`, drawn afresh for each section.
std::string with_section_line_replaced(std::string_view file, std::string_view ftpuser, size_t offset,
                                       const std::function<std::string()>& line);

// Offsets of the section lines that the editors rewrite.
inline constexpr size_t password_offset = 1;
inline constexpr size_t disk_quota_offset = 4;

}  // namespace vestra::accounts::ftp_stores::ini_store
