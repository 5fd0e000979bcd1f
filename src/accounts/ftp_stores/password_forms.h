#pragma once
// The two stored forms of a password.
#include <string>
#include <string_view>

#include "frame/md5/md5.h"

namespace vestra::accounts::ftp_stores {

// Two letters drawn from "a" to "y" by a cryptographically secure generator,
// afresh for every hash, then the MD5 text of the letters and the password:
// 34 characters.
std::string salted_hash(frame::md5::Md5& md5, std::string_view password, int code_page);
// "MD5:" and the MD5 text of the password alone.
std::string plain_md5_form(frame::md5::Md5& md5, std::string_view password, int code_page);

}  // namespace vestra::accounts::ftp_stores
