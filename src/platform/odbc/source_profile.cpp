/*
 * Keeps the settings of the one data source the helper is connecting to in a static, and answers a
 * driver's profile reads for that source from memory. set_current_source has to run before the
 * driver reads. profile_string sends any other section or file, and any call with a null argument
 * or no room for text, on to the installer library.
 */
#include "platform/odbc/source_profile.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "platform/odbc/driver_manager.h"

namespace vestra::platform::odbc::detail {

namespace {

struct Source {
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;
};

// The helper connects once at a time, from its one thread.
Source& current() {
    static Source source;
    return source;
}

}  // namespace

void set_current_source(std::string name, std::string_view settings) {
    Source source{std::move(name), {}};
    while (!settings.empty()) {
        // Lines without " = " are dropped: "Server = db1" gives key Server and value db1, while
        // "Port=3306" is skipped.
        const size_t end = std::min(settings.find('\n'), settings.size());
        const std::string_view line = settings.substr(0, end);
        // A last line without a newline empties the view, which ends the loop.
        settings.remove_prefix(std::min(end + 1, settings.size()));
        if (const size_t equals = line.find(" = "); equals != line.npos)
            source.settings.emplace_back(line.substr(0, equals), line.substr(equals + 3));
    }
    current() = std::move(source);
}

int profile_string(const char* section, const char* key, const char* fallback, char* out, int size, const char* file) {
    const Source& source = current();
    // As the library: sections, keys and file names in any letter case.
    const bool ours = section && key && fallback && out && size > 1 && file && !source.name.empty() &&
                      base::equal_ignoring_case(file, "odbc.ini") && base::equal_ignoring_case(section, source.name);
    if (!ours) return driver_manager().SQLGetPrivateProfileString(section, key, fallback, out, size, file);
    const auto found = std::find_if(source.settings.begin(), source.settings.end(),
                                    [&](const auto& setting) { return base::equal_ignoring_case(setting.first, key); });
    const std::string_view value = found == source.settings.end() ? std::string_view(fallback) : found->second;
    // With size 4 and value "abcdef", "abc" is copied and 3 returned.
    const size_t length = std::min(value.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, value.data(), length);
    out[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace vestra::platform::odbc::detail
