#pragma once
// The machine's named settings, kept in its store.
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/store.h"

namespace vestra::platform::machine {

class Machine;

void migrate_settings(Store& store);
using Settings = std::map<std::string, std::string, std::less<>>;
// Every stored setting.
Settings read_settings(Store& store);
// A setting of `stored`; missing ones read as their defaults (see settings.cpp).
std::string setting_or_default(const Settings& stored, std::string_view key);
// A time or count setting: a whole number from `least` to `most`; a missing
// value or any other text reads as `fallback`, so every reader applies one rule.
struct CountSetting {
    std::string_view key;
    int64_t fallback, least, most;
};
int64_t count_setting_or_default(const Settings& stored, std::string_view key);
// Why `value` cannot be stored for `key` (a count setting out of its range), or nothing.
std::optional<std::string> refused_setting_value(std::string_view key, std::string_view value);
void write_setting(Store& store, std::string_view key, std::string_view value);
// Writes the defaults that a new machine starts with (computer name from the host).
void seed_settings(Machine& machine);

}  // namespace vestra::platform::machine
