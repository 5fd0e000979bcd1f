#pragma once
// The machine's named settings, kept in its store.
#include <string>
#include <string_view>

#include "platform/machine/store.h"

namespace vestra::platform::machine {

class Machine;

void migrate_settings(Store& store);
// Missing settings read as their defaults (see settings.cpp).
std::string read_setting(Store& store, std::string_view key);
void write_setting(Store& store, std::string_view key, std::string_view value);
// Writes the defaults that a new machine starts with (computer name from the host).
void seed_settings(Machine& machine);

}  // namespace vestra::platform::machine
