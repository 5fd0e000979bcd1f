#include "frame/access_check.h"

#include <vector>

#include "base/error.h"
#include "frame/access_file.h"
#include "frame/md5/md5_text.h"

namespace vestra::frame {
namespace {

bool is_digest_text(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Compares without an early exit, so the time taken tells nothing of the digest.
bool same_secret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void too_short() {
    throw base::Error(base::errors::subscript_out_of_range, "Subscript out of range: the access file is incomplete");
}

}  // namespace

std::optional<int32_t> access_check(Session& session, const base::Variant& serverip, const base::Variant& serverpass) {
    // Anything but a readable regular file of an access file's size is no access file.
    const int code_page = session.machine().code_page();
    std::optional<std::vector<std::string>> read;
    try {
        read = read_access_file(session.component_folder(), code_page);
    } catch (const base::Error&) {
    }
    if (!read) return kAccessFileMissing;
    const std::vector<std::string>& fields = *read;
    if (fields.size() < 2) too_short();
    // An access file without a real digest admits nobody: an empty field must
    // never match an empty serverpass.
    if (!is_digest_text(fields[kDigestField]) || !same_secret(base::to_text(serverpass), fields[kDigestField])) return kAccessDigestWrong;
    if (fields.size() < 3) too_short();
    if (fields[kMasterField] != kAnyMaster &&
        md5::md5_string_calc(session.md5(), base::to_text(serverip), code_page) != fields[kMasterField])
        return kMasterAddressRefused;
    return std::nullopt;
}

}  // namespace vestra::frame
