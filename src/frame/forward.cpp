#include "frame/forward.h"

#include "base/codepage.h"
#include "frame/access_file.h"
#include "frame/build_settings.h"
#include "frame/open_url.h"

namespace vestra::frame {
namespace {

// Bytes that a field cannot carry raw: "_" (it parts the fields), "%" (the page
// decodes escapes), "#" (it would end the URL), "+" (form decoders read a blank),
// "?", blanks and other control bytes, and bytes over 127.
bool escaped_in_field(unsigned char c) {
    return c == '_' || c == '%' || c == '#' || c == '+' || c == '?' || c <= ' ' || c >= 0x7F;
}

std::string field_of(const Variant& value, int code_page) {
    return escaped_field(base::to_ansi(base::to_text(value), code_page));
}

// The machine's code page is read once for the whole request: each read is a look
// at the store.
std::string url_in(Session& session, std::string_view member, std::span<const Variant> own,
                   std::span<const Variant> frame, int code_page) {
    const std::string bkwebip = base::to_text(frame[0]);
    const std::string bkpass = base::to_text(frame[1]);
    const std::string webfiletype = base::to_text(frame[2]);
    const std::string bkport = base::to_text(frame[3]);
    std::string url = "http://" + bkwebip + ":" + bkport + "/" + page_name(member) + "." + webfiletype + "?vestrahost=";
    for (const Variant& arg : own) url += field_of(arg, code_page) + "_";
    url += request_token();
    url += "_";
    url += access_digest(session.md5(), bkpass, code_page);
    return url;
}

}  // namespace

std::string escaped_field(std::string_view ansi) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        const auto c = static_cast<unsigned char>(ch);
        if (!escaped_in_field(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

std::string page_name(std::string_view member) {
    if (member == "AddDomain") return "adddomain";
    return std::string(member);
}

std::string access_digest(Session& session, std::string_view password) {
    return access_digest(session.md5(), password, session.machine().code_page());
}

std::string forwarded_url(Session& session, std::string_view member, std::span<const Variant> own,
                          std::span<const Variant> frame) {
    return url_in(session, member, own, frame, session.machine().code_page());
}

Variant forward(Session& session, std::string_view member, std::span<const Variant> own,
                std::span<const Variant> frame) {
    const int code_page = session.machine().code_page();
    auto answer = fetch_text(session.machine(), url_in(session, member, own, frame, code_page), code_page);
    if (answer) return Variant(std::move(*answer));
    // The result stays the empty text; the note names the server, never the query.
    session.leave_note("no answer from " + base::to_text(frame[0]) + ":" + base::to_text(frame[3]) + " to " +
                    page_name(member) + " (the request failed: nobody listening, refused or timed out)");
    return Variant(std::string());
}

}  // namespace vestra::frame
