#pragma once
// The access file pi_config.ini of a controlled server: one line of three fields
// joined by "&" (field 0 unused, 1 the access digest, 2 "All_IP" or the MD5 text
// of the one master address admitted). The access check and the setup tool read
// it through the one reader and the tool writes it through the one composer, so
// both agree on every byte.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/md5/md5.h"

namespace vestra::frame {

inline constexpr const char* kAccessFileName = "pi_config.ini";
inline constexpr size_t kDigestField = 1;
inline constexpr size_t kMasterField = 2;
// Field 2 when every master address is admitted (exact case).
inline constexpr std::string_view kAnyMaster = "All_IP";
// The tool writes 67 bytes; a larger file than this is refused unread, so that
// no file dropped in its place can stall every call.
inline constexpr uint64_t kAccessFileLimit = 64 * 1024;

// The fields of the file's text: split at every "&", nothing trimmed.
std::vector<std::string> parse_access_file(std::string_view text);
// The fields of the access file in `folder`, its bytes read in the code page;
// nullopt when there is none (no such regular file). Raises when it cannot be
// read or holds more than kAccessFileLimit bytes.
std::optional<std::vector<std::string>> read_access_file(const std::filesystem::path& folder, int code_page);
// The file's text: an empty field 0, the digest and the master field, no line end.
std::string compose_access_file(std::string_view digest, std::string_view master);

// The access digest of a password: MD5 text of the access salt followed by it.
std::string access_digest(md5::Md5& md5, std::string_view password, int code_page);

}  // namespace vestra::frame
