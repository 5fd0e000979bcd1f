#pragma once
// What a new machine has on its drives: drive C:, windir with System32, and the
// stand-in programs in it.
#include <filesystem>

#include "platform/machine/machine.h"

namespace vestra::platform::machine {

// Idempotent: makes what is missing, refreshes the programs from `programs_dir`.
void provision(Machine& machine, const std::filesystem::path& programs_dir);

}  // namespace vestra::platform::machine
