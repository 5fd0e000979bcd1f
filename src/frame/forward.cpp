#include "frame/forward.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/codepage.h"
#include "base/error.h"
#include "base/number.h"
#include "frame/access_file.h"
#include "frame/build_settings.h"
#include "frame/raised_error.h"
#include "platform/inet/http_get.h"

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

namespace {

// What the page answers when it refuses the request itself, before any member runs.
constexpr std::array kRefusals = {400, 414, 431, 503};

std::string server_of(std::span<const Variant> frame) {
    return base::to_text(frame[0]) + ":" + base::to_text(frame[3]);
}

// The name of the first argument whose text the code page cannot carry (it would
// arrive with "?" in place of its characters); nullopt when every one fits.
std::optional<std::string> lossy_argument(std::span<const Variant> own, std::span<const Variant> frame,
                                          std::span<const std::string_view> params, int code_page) {
    for (size_t i = 0; i < own.size(); ++i)
        if (!base::to_ansi_exact(base::to_text(own[i]), code_page))
            return i < params.size() ? std::string(params[i]) : "argument " + std::to_string(i + 1);
    // The password goes only into the digest, which the access check then refuses.
    static constexpr std::array<std::pair<size_t, std::string_view>, 3> kInUrl = {
        std::pair<size_t, std::string_view>{0, "bkwebip"}, {2, "webfiletype"}, {3, "bkport"}};
    for (const auto& [at, name] : kInUrl)
        if (!base::to_ansi_exact(base::to_text(frame[at]), code_page)) return std::string(name);
    return std::nullopt;
}

// An error raised on the controlled server, raised here as it was there; nullopt
// when the answer is no such error.
std::optional<base::Error> raised_error(const platform::inet::HttpAnswer& answer, std::string_view body) {
    if (answer.status != kRaisedErrorStatus || answer.header.empty()) return std::nullopt;
    const auto number = base::whole_number_of(base::Variant(answer.header));
    if (!number || *number != static_cast<int32_t>(*number)) return std::nullopt;
    const auto description = raised_error_description(body, static_cast<int32_t>(*number));
    if (!description) return std::nullopt;
    return base::Error(static_cast<int32_t>(*number), *description);
}

}  // namespace

Variant forward(Session& session, std::string_view member, std::span<const Variant> own,
                std::span<const Variant> frame, std::span<const std::string_view> params) {
    auto& machine = session.machine();
    const int code_page = machine.code_page();
    if (const auto lossy = lossy_argument(own, frame, params, code_page)) {
        session.leave_note(page_name(member) + " was not forwarded to " + server_of(frame) + ": " + *lossy +
                           " holds a character that code page " + std::to_string(code_page) +
                           " cannot carry (it would arrive as \"?\")");
        return Variant(std::string());
    }
    // Nothing goes back until the operation ends, which may take as long as it
    // may run there: no cut for a silent server, only the machine's bound.
    const platform::inet::FetchRules rules{std::chrono::seconds(machine.count_setting("forward_wait_seconds")),
                                           false, kRaisedErrorHeader};
    platform::inet::Fetched fetched =
        platform::inet::http_fetch(machine, base::to_ansi(url_in(session, member, own, frame, code_page), code_page),
                                   rules);
    // The result stays the empty text; a note names the server, never the query.
    if (fetched.end == platform::inet::FetchEnd::timed_out) {
        session.leave_note("no answer from " + server_of(frame) + " to " + page_name(member) + " within " +
                           std::to_string(rules.wait.count() / 1000) +
                           " seconds (forward_wait_seconds): the operation may still be running on the "
                           "controlled server");
        return Variant(std::string());
    }
    if (fetched.end != platform::inet::FetchEnd::answered) {
        session.leave_note("no answer from " + server_of(frame) + " to " + page_name(member) +
                           " (the request failed: nobody listening, refused or timed out)");
        return Variant(std::string());
    }
    const platform::inet::HttpAnswer& answer = fetched.answer;
    // Decoded once as a whole, so a double-byte character split between reads
    // comes back whole.
    std::string text = base::from_ansi(answer.body, code_page);
    if (auto error = raised_error(answer, text)) throw *error;
    if (std::find(kRefusals.begin(), kRefusals.end(), answer.status) != kRefusals.end())
        session.leave_note(server_of(frame) + " refused the request to " + page_name(member) + " with HTTP status " +
                           std::to_string(answer.status) + (text.empty() ? "" : ": " + text));
    return Variant(std::move(text));
}

}  // namespace vestra::frame
