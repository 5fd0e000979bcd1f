#include "frame/access_file.h"

#include "base/fields.h"
#include "frame/build_settings.h"
#include "frame/md5/md5_text.h"

namespace vestra::frame {

std::vector<std::string> parse_access_file(std::string_view text) {
    const auto fields = base::split_fields(text, '&');
    return {fields.begin(), fields.end()};
}

std::string compose_access_file(std::string_view digest, std::string_view master) {
    std::string text = "&";
    text += digest;
    text += "&";
    text += master;
    return text;
}

std::string access_digest(md5::Md5& md5, std::string_view password, int code_page) {
    std::string salted(access_salt());
    salted += password;
    return md5::md5_string_calc(md5, salted, code_page);
}

}  // namespace vestra::frame
