#include "accounts/ftp_stores/password_forms.h"

#include "platform/random/random.h"
#include "frame/md5/md5_text.h"

namespace vestra::accounts::ftp_stores {
namespace {

// The FTP server's own salts use "a" to "y"; "z" never occurs.
constexpr int salt_letters = 25;

char salt_letter() { return static_cast<char>('a' + platform::random::uniform_below(salt_letters)); }

}  // namespace

std::string salted_hash(frame::md5::Md5& md5, std::string_view password, int code_page) {
    std::string salt{salt_letter(), salt_letter()};
    return salt + frame::md5::md5_string_calc(md5, salt + std::string(password), code_page);
}

std::string plain_md5_form(frame::md5::Md5& md5, std::string_view password, int code_page) {
    return "MD5:" + frame::md5::md5_string_calc(md5, password, code_page);
}

}  // namespace vestra::accounts::ftp_stores
