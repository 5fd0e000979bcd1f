/*
 * Turns vestra-page's arguments into Options, stopping at the first problem and returning its
 * message in ParsedOptions::error. parse_options walks argv, hands --listen values to read_listen
 * (which fills address, shown_address and port) and --threads values to whole_number, and both
 * helpers refuse a bad value rather than clamp it. A later --listen or --threads replaces an
 * earlier one's values. --help ends parsing at once, so the options after it are never checked.
 */
#include "tools/vestra_page/options.h"

#include <optional>
#include <string_view>

namespace vestra::tools::page {
namespace {

// Upper bound for --threads, also quoted in its error message.
constexpr long kMostThreads = 4096;

// Decimal digits only, from `low` to `high`.
std::optional<long> whole_number(std::string_view text, long low, long high) {
    // At most nine digits keeps value*10 inside even a 32-bit long. Signs, spaces and the empty
    // text are refused, while leading zeros are accepted ("0080" gives 80).
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "ADDRESS:PORT", "[IPV6]:PORT", or an unbracketed IPv6 address split at its last ":".
std::string read_listen(std::string_view text, Options& options) {
    const std::string refused = "--listen takes ADDRESS:PORT with a port from 0 to 65535, not '" + std::string(text) + "'";
    std::string_view address, port;
    // For "[::1]:8080", close is 4, so address is "::1", shown_address is "[::1]" and port is
    // "8080". Without "]:" the bracketed form is refused.
    if (text.starts_with('[')) {
        const auto close = text.find("]:");
        if (close == std::string_view::npos) return refused;
        address = text.substr(1, close - 1);
        options.shown_address = std::string(text.substr(0, close + 1));
        port = text.substr(close + 2);
    } else {
        // The last colon splits the text, so "::1:80" gives address "::1" and port "80".
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return refused;
        address = text.substr(0, colon);
        options.shown_address = std::string(address);
        port = text.substr(colon + 1);
    }
    const auto number = whole_number(port, 0, 65535);
    if (address.empty() || !number) return refused;
    options.address = std::string(address);
    options.port = static_cast<int>(*number);
    return {};
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool listen_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg != "--listen" && arg != "--threads") {
            parsed.error = "unknown option '" + std::string(arg) + "'";
            return parsed;
        }
        if (i + 1 == argc) {
            parsed.error = std::string(arg) + " takes a value";
            return parsed;
        }
        const std::string_view value = argv[++i];
        if (arg == "--listen") {
            parsed.error = read_listen(value, options);
            listen_given = true;
        } else if (const auto threads = whole_number(value, 1, kMostThreads)) {
            options.threads = *threads;
        } else {
            parsed.error = "--threads takes a whole number from 1 to " + std::to_string(kMostThreads) + ", not '" +
                           std::string(value) + "'";
        }
        if (!parsed.error.empty()) return parsed;
    }
    if (!listen_given) parsed.error = "--listen ADDRESS:PORT is needed";
    return parsed;
}

}  // namespace vestra::tools::page
