// Splitting a Windows command line into its arguments.
#include "platform/process/process.h"

namespace vestra::platform::process {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Leading blanks are skipped, the first word is the program name, and later arguments split on
// unquoted blanks. Empty or all-blank input gives no arguments.
std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && blank(line[i])) ++i;
    if (i == n) return args;

    // The program name: quoted or up to the first blank; backslashes are plain.
    std::string program;
    if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        const size_t end = close == std::string_view::npos ? n : close;
        program = line.substr(i + 1, end - i - 1);
        // An unclosed quote takes the rest of the line as the program name.
        i = close == std::string_view::npos ? n : close + 1;
    } else {
        while (i < n && !blank(line[i])) program += line[i++];
    }
    args.push_back(std::move(program));

    while (true) {
        while (i < n && blank(line[i])) ++i;
        if (i == n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (c == '\\') {
                size_t j = i;
                while (j < n && line[j] == '\\') ++j;
                const size_t count = j - i;
                // Before a quote, each pair of backslashes gives one backslash and an odd one
                // escapes the quote: three backslashes and a quote give one backslash and a
                // literal quote.
                if (j < n && line[j] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++j;
                    }
                } else {
                    arg.append(count, '\\');
                }
                i = j;
            } else if (c == '"') {
                // Inside quotes, two quotes in a row give one literal quote and the argument stays
                // quoted.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else if (blank(c) && !quoted) {
                break;
            } else {
                arg += c;
                ++i;
            }
        }
        // A bare pair of quotes still pushes an empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

std::string quoted_argument(std::string_view text) {
    // Backslashes are literal except before a quote: double those, and those
    // before the closing quote.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // For a\"b the backslash becomes three before the quote: on splitting, the pair gives one
        // backslash and the odd one escapes the quote.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so the closing quote is not escaped: a text ending in one
    // backslash gets two before it.
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::string argument(std::string_view text) {
    // Empty text and text with a blank or quote are quoted, so an empty argument becomes "" and
    // survives the split.
    if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) return std::string(text);
    return quoted_argument(text);
}

}  // namespace vestra::platform::process
