#pragma once
// What a new machine has on its drives: drive C:, windir with System32, the
// stand-in programs in it and the hosts file below it, and the installed .NET
// framework folders.
#include <array>
#include <filesystem>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::provision {

// The framework folders below windir, oldest first; the service-wide script maps
// of a new machine point at the first.
inline constexpr std::string_view kFrameworkFolder = "\\Microsoft.NET\\Framework\\";
inline constexpr std::array<std::string_view, 2> kFrameworkVersions = {"v2.0.50727", "v4.0.30319"};

// Idempotent: makes what is missing, refreshes the programs from `programs_dir`.
void provision_machine(machine::Machine& machine, const std::filesystem::path& programs_dir);

}  // namespace vestra::platform::provision
