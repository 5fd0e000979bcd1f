/*
 * Reads, parses and writes the access file's text, and computes the access digest. The reader
 * decodes the bytes in the code page and splits them like the parser, so whatever the composer
 * writes reads back as the same fields.
 */
#include "frame/access_file.h"

#include "base/codepage.h"
#include "base/fields.h"
#include "frame/build_settings.h"
#include "frame/md5/md5_text.h"
#include "platform/fs/host_file.h"

namespace vestra::frame {

std::vector<std::string> parse_access_file(std::string_view text) {
    const auto fields = base::split_fields(text, '&');
    // Example: "&ABC&All_IP" gives three fields: "", "ABC" and "All_IP".
    return {fields.begin(), fields.end()};
}

std::optional<std::vector<std::string>> read_access_file(const std::filesystem::path& folder, int code_page) {
    const auto bytes = platform::fs::read_host_file(folder / kAccessFileName, kAccessFileLimit);
    if (!bytes) return std::nullopt;
    return parse_access_file(base::from_ansi(*bytes, code_page));
}

std::string compose_access_file(std::string_view digest, std::string_view master) {
    // The leading "&" makes field 0 empty, so the digest parses back at index 1 and the master at
    // index 2.
    std::string text = "&";
    text += digest;
    text += "&";
    text += master;
    return text;
}

std::string access_digest(md5::Md5& md5, std::string_view password, int code_page) {
    // The salt goes in front of the password, and the md5 work area is reset and overwritten by
    // this call.
    std::string salted(access_salt());
    salted += password;
    return md5::md5_string_calc(md5, salted, code_page);
}

}  // namespace vestra::frame
