// The access file pi_config.ini, any bytes in it. Its fields joined by "&" give the
// text back, composing two of them and parsing gives them back, and the access
// check admits a call only with the digest and master field that the bytes hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "frame/access_check.h"
#include "frame/access_file.h"
#include "frame/md5/md5_text.h"
#include "support/fuzz_machine.h"
#include "support/pieces.h"

namespace fz = vestra::fuzzing;
namespace frame = vestra::frame;
using vestra::base::Variant;

namespace {

// The master address every call comes from; the seeds hold its MD5 text.
constexpr std::string_view kMaster = "10.0.0.9";

bool is_digest_text(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

void check_fields(std::string_view text) {
    const auto fields = frame::parse_access_file(text);
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].find('&') != std::string::npos) std::abort();
        if (i > 0) joined += '&';
        joined += fields[i];
    }
    if (joined != text) std::abort();
    if (fields.size() < 3) return;
    const std::string composed = frame::compose_access_file(fields[1], fields[2]);
    if (frame::parse_access_file(composed) != std::vector<std::string>{"", fields[1], fields[2]}) std::abort();
    if (fields.size() == 3 && fields[0].empty() && composed != text) std::abort();
}

// The check's verdict on a call with this address and digest; an error counts as refused.
bool admitted(frame::Session& session, std::string_view ip, std::string_view pass) {
    try {
        return !frame::access_check(session, Variant(std::string(ip)), Variant(std::string(pass)));
    } catch (const vestra::base::Error&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_fields(bytes);

    auto& m = fz::fuzz_machine();
    fz::write_file(m.component / frame::kAccessFileName, bytes);
    frame::Session session(frame::Build::controlled, m.component, m.machine);
    const std::string master_digest =
        frame::md5::md5_string_calc(session.md5(), kMaster, m.machine->code_page());

    // What the bytes themselves admit: a digest text in field 1 and, in field 2,
    // every master or the digest of this one.
    const auto raw = fz::pieces(bytes, '&');
    const std::string_view digest = raw.size() > 1 ? raw[1] : std::string_view();
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0; });
    const bool file_admits_master = raw.size() > 2 && is_digest_text(digest) &&
                                    (raw[2] == frame::kAnyMaster || raw[2] == master_digest);

    for (const std::string_view pass : {digest, std::string_view(), std::string_view(master_digest)}) {
        const bool in = admitted(session, kMaster, pass);
        if (in && !(file_admits_master && pass == digest)) std::abort();
        // Plain ASCII reads the same in any code page, so nothing it allows is refused.
        if (ascii && file_admits_master && pass == digest && !in) std::abort();
    }
    // Another address passes only where every master is admitted or field 2 names it.
    constexpr std::string_view kOther = "10.0.0.8";
    const std::string other_digest = frame::md5::md5_string_calc(session.md5(), kOther, m.machine->code_page());
    const bool file_admits_other =
        raw.size() > 2 && is_digest_text(digest) && (raw[2] == frame::kAnyMaster || raw[2] == other_digest);
    if (admitted(session, kOther, digest) && !file_admits_other) std::abort();
    return 0;
}
