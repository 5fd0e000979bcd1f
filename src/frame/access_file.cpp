#include "frame/access_file.h"

#include "frame/build_settings.h"
#include "frame/md5/md5_text.h"

namespace vestra::frame {

std::vector<std::string> parse_access_file(std::string_view text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at; (at = text.find('&', start)) != std::string_view::npos; start = at + 1)
        fields.emplace_back(text.substr(start, at - start));
    fields.emplace_back(text.substr(start));
    return fields;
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
