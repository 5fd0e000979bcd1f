#include "platform/inet/http_get.h"

#include "platform/inet/curl_library.h"
#include "platform/inet/hosts_file.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "base/number.h"

namespace vestra::platform::inet {
namespace {

constexpr const char* agent_name = "vestra";
constexpr const char* allowed_protocols = "http,https";
constexpr long max_redirects = 10;
constexpr long connect_timeout_s = 60;
constexpr long receive_timeout_s = 60;

// Bytes that may stand raw in a path or query. '%' stands as it is: a caller's URL
// may be encoded already, and is never encoded twice; '+' keeps whatever meaning
// the caller gave it.
bool stands_raw(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':
        case ':': case '/': case '?': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case ',': case ';': case '=': case '%': case '+':
            return true;
        default:
            return false;
    }
}

// Scheme, host and port stay as they are; a "#" fragment is dropped, as HTTP clients
// never send it; the rest is encoded byte by byte where a byte cannot stand raw.
std::optional<std::string> request_url(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const auto authority_end = std::min(url.find_first_of("/?#", scheme_end + 3), url.size());

    std::string out(url.substr(0, authority_end));
    const std::string_view rest = url.substr(authority_end, url.find('#', authority_end) - authority_end);
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?') out += '/';
    static constexpr char hex[] = "0123456789ABCDEF";
    bool in_query = false;
    for (const char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        // A second "?" is legal but some servers refuse it; encoded it decodes the same.
        const bool raw = stands_raw(c) && !(c == '?' && in_query);
        if (c == '?') in_query = true;
        if (raw) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

struct BodyInto {
    std::string& text;
    size_t most;
};

size_t append_body(char* data, size_t size, size_t count, void* into) {
    const size_t bytes = size * count;
    auto& body = *static_cast<BodyInto*>(into);
    if (bytes > body.most - body.text.size()) return 0;  // too long: curl stops with a write error
    try {
        body.text.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// The header a fetch asks for, and its value in the last answer that had it.
struct HeaderWanted {
    std::string_view name;
    std::string value;
};

size_t read_header(char* data, size_t size, size_t count, void* wanted_ptr) {
    const size_t bytes = size * count;
    auto& wanted = *static_cast<HeaderWanted*>(wanted_ptr);
    const std::string_view line(data, bytes);
    const auto colon = line.find(':');
    if (wanted.name.empty() || colon != wanted.name.size()) return bytes;
    for (size_t i = 0; i < colon; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(wanted.name[i])))
            return bytes;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    try {
        wanted.value.assign(value);
    } catch (...) {
        return 0;
    }
    return bytes;
}

template <typename T>
bool set(const CurlLibrary& curl, CURL* handle, CURLoption option, T value) {
    return curl.easy_setopt(handle, option, value) == CURLE_OK;
}

// The host name of a URL's authority ("user@host:port"); empty for an address
// in brackets, which no hosts file names.
std::string_view host_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) return {};
    return authority.substr(0, std::min(authority.find(':'), authority.size()));
}

// One handle per thread, kept: its connection to a server stays open for the
// next call there. Each call starts from the default options.
CURL* thread_handle(const CurlLibrary& curl) {
    thread_local std::unique_ptr<CURL, void (*)(CURL*)> handle(nullptr, curl.easy_cleanup);
    if (handle) curl.easy_reset(handle.get());
    else handle.reset(curl.easy_init());
    return handle.get();
}

using SList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;
// The address a host name stands for before the system's resolver is asked.
using Resolve = std::function<std::optional<std::string>(std::string_view host)>;
using Clock = std::chrono::steady_clock;

// "host::address:": the URL's host on any port goes to that address, same port.
// Empty when the host is not named; nullopt when the list cannot be made.
std::optional<SList> connect_to_of(const CurlLibrary& curl, std::string_view url, const Resolve& resolve) {
    SList list(nullptr, curl.slist_free_all);
    const std::string host(host_of(url));
    const auto address = resolve ? resolve(host) : std::nullopt;
    if (!address) return list;
    const bool v6 = address->find(':') != std::string::npos;
    const std::string entry = host + "::" + (v6 ? "[" + *address + "]" : *address) + ":";
    list.reset(curl.slist_append(nullptr, entry.c_str()));
    if (!list) return std::nullopt;
    return list;
}

// One request of a fetch: its answer, and the URL it redirects to (empty: none).
Fetched request(const CurlLibrary& curl, CURL* h, const std::string& url, const SList& connect_to,
                Clock::time_point deadline, const FetchRules& rules, std::string& redirect) {
    Fetched fetched;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        fetched.end = FetchEnd::timed_out;
        return fetched;
    }
    HeaderWanted wanted{rules.header, {}};
    BodyInto body{fetched.answer.body, rules.most_bytes};
    bool configured =
        set(curl, h, CURLOPT_URL, url.c_str()) &&
        set(curl, h, CURLOPT_PATH_AS_IS, 1L) &&
        set(curl, h, CURLOPT_PROTOCOLS_STR, allowed_protocols) &&
        set(curl, h, CURLOPT_USERAGENT, agent_name) &&
        set(curl, h, CURLOPT_NOSIGNAL, 1L) &&
        set(curl, h, CURLOPT_DNS_CACHE_TIMEOUT, 0L) &&
        set(curl, h, CURLOPT_CONNECTTIMEOUT, connect_timeout_s) &&
        set(curl, h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) &&
        set(curl, h, CURLOPT_WRITEFUNCTION, &append_body) &&
        set(curl, h, CURLOPT_WRITEDATA, static_cast<void*>(&body)) &&
        set(curl, h, CURLOPT_HEADERFUNCTION, &read_header) &&
        set(curl, h, CURLOPT_HEADERDATA, static_cast<void*>(&wanted)) &&
        set(curl, h, CURLOPT_CONNECT_TO, connect_to.get());
    // A server that sends nothing for a while has likely gone; a forwarded
    // operation may rightly send nothing until it ends.
    if (rules.low_speed_cut)
        configured = configured && set(curl, h, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
                     set(curl, h, CURLOPT_LOW_SPEED_TIME, receive_timeout_s);
    if (!configured) return fetched;
    const CURLcode done = curl.easy_perform(h);
    if (done != CURLE_OK) {
        fetched.end = done == CURLE_OPERATION_TIMEDOUT && Clock::now() >= deadline ? FetchEnd::timed_out
                                                                                 : FetchEnd::failed;
        fetched.answer.body.clear();
        return fetched;
    }
    char* next = nullptr;
    if (curl.easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK ||
        curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &fetched.answer.status) != CURLE_OK) {
        fetched.answer.body.clear();
        return fetched;
    }
    redirect = next ? next : "";
    fetched.answer.header = std::move(wanted.value);
    fetched.end = FetchEnd::answered;
    return fetched;
}

// Redirects are followed here, not by libcurl, so that each request's host is
// resolved by the same rule as the first.
Fetched fetch(std::string_view url_bytes, const Resolve& resolve, const FetchRules& rules) {
    const auto deadline = Clock::now() + rules.wait;
    const CurlLibrary& curl = curl_library();
    auto url = request_url(url_bytes);
    CURL* h = thread_handle(curl);
    if (!url || !h) return {};
    for (long redirects = 0;; ++redirects) {
        const auto connect_to = connect_to_of(curl, *url, resolve);
        if (!connect_to) return {};
        std::string next;
        Fetched fetched = request(curl, h, *url, *connect_to, deadline, rules, next);
        // The handle must not keep the list, which goes now.
        curl.easy_setopt(h, CURLOPT_CONNECT_TO, static_cast<curl_slist*>(nullptr));
        if (fetched.end != FetchEnd::answered || next.empty()) return fetched;
        if (redirects == max_redirects) return {};
        url = request_url(next);
        if (!url) return {};
    }
}

std::optional<std::string> body_of(Fetched fetched) {
    if (fetched.end != FetchEnd::answered) return std::nullopt;
    return std::move(fetched.answer.body);
}

}  // namespace

std::optional<std::string> http_get(std::string_view url_bytes, std::chrono::milliseconds wait) {
    return body_of(fetch(url_bytes, nullptr, FetchRules{wait, true, {}}));
}

std::optional<std::string> http_get(machine::Machine& machine, std::string_view url_bytes) {
    return body_of(http_fetch(machine, url_bytes, FetchRules{fetch_wait(machine), true, {}}));
}

Fetched http_fetch(machine::Machine& machine, std::string_view url_bytes, const FetchRules& rules) {
    return fetch(url_bytes, [&machine](std::string_view host) { return hosts_file_address(machine, host); }, rules);
}

std::chrono::seconds fetch_wait(machine::Machine& machine) {
    return std::chrono::seconds(machine.count_setting("fetch_wait_seconds"));
}

}  // namespace vestra::platform::inet
