#include "frame/open_url.h"

#include "base/codepage.h"
#include "platform/inet/http_get.h"

namespace vestra::frame {

std::string open_url(platform::machine::Machine& machine, std::string_view url) {
    return open_url(machine, url, machine.code_page());
}

std::string open_url(platform::machine::Machine& machine, std::string_view url, int code_page) {
    return fetch_text(machine, url, code_page).value_or(std::string());
}

std::optional<std::string> fetch_text(platform::machine::Machine& machine, std::string_view url, int code_page) {
    const auto body = platform::inet::http_get(machine, base::to_ansi(url, code_page));
    // Decoded once as a whole, so a double-byte character split between reads
    // comes back whole.
    if (!body) return std::nullopt;
    return base::from_ansi(*body, code_page);
}

}  // namespace vestra::frame
