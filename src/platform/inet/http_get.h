#pragma once
// WinINet-style HTTP GET: the forward channel's transport.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::inet {

// How long one fetch may take in all when nothing else is set.
inline constexpr std::chrono::seconds kDefaultFetchWait{300};

// The URL arrives as the bytes the caller built (ANSI bytes, not UTF-8). "%" is sent as
// it stands (an encoded URL is never encoded twice) and a "#" fragment is dropped;
// other bytes that cannot stand raw in a request target (blanks, control bytes, bytes
// over 127, quotes, ...) are percent-encoded on the way. Redirects (at most 10, HTTP
// and HTTPS only) are followed. The whole fetch, redirects included, ends within
// `wait`: a server that answers slowly, or never finishes, fails it, and so does one
// that sends nothing for 60 seconds. Returns the whole
// response body as raw bytes whatever the HTTP status; std::nullopt when the session,
// connection or request fails, including a body cut off part way or the time run out.
// Raises base::Error when libcurl cannot be loaded (curl_library.h).
std::optional<std::string> http_get(std::string_view url_bytes, std::chrono::milliseconds wait = kDefaultFetchWait);
// The same as the machine does it, within its fetch_wait: each request of the fetch,
// redirects included, goes to the address that the machine's hosts file names for
// its host, and to the system's resolver only for a host it does not name
// (hosts_file.h).
std::optional<std::string> http_get(machine::Machine& machine, std::string_view url_bytes);

// A fetch with its own rules, as the machine resolves names: what the server
// answered (its status, its body, the value of one header), or how it ended.
enum class FetchEnd { answered, failed, timed_out };
struct HttpAnswer {
    long status = 0;
    std::string body;
    std::string header;  // the value of FetchRules::header; empty when none came
};
struct Fetched {
    FetchEnd end = FetchEnd::failed;
    HttpAnswer answer;
};
// The most an answer's body may hold: beyond it the fetch fails, so no server
// makes the caller hold more.
inline constexpr size_t kMostAnswerBytes = size_t{256} << 20;
struct FetchRules {
    std::chrono::milliseconds wait;
    // Fails the fetch when the server sends nothing for 60 seconds.
    bool low_speed_cut = true;
    std::string_view header;
    size_t most_bytes = kMostAnswerBytes;
};
Fetched http_fetch(machine::Machine& machine, std::string_view url_bytes, const FetchRules& rules);

// The machine's setting "fetch_wait_seconds" (a count setting: 1 to a day, else 300).
std::chrono::seconds fetch_wait(machine::Machine& machine);

}  // namespace vestra::platform::inet
