#pragma once
// The file-system object's operations over Windows paths on the emulated machine.
// Failures raise base::Error with the scripting runtime's numbers (53 file not
// found, 76 path not found, 58 file already exists, 70 permission denied). Every
// call checks the fault rules of layer "fs" with its operation name and the
// Windows path as target. Tree walks, copies and deletions never follow
// symbolic links.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

using machine::Machine;

bool folder_exists(Machine& machine, std::string_view path);
bool file_exists(Machine& machine, std::string_view path);

// Whole-file bytes ("read").
std::string read_file(Machine& machine, std::string_view path);
// Whole file decoded from the machine's ANSI code page.
std::string read_text_file(Machine& machine, std::string_view path);

// Replaces (or creates) the whole file atomically ("write"): a temporary file in
// the same folder, flushed, renamed over the old one; a failure leaves the old
// file as it was. `mode` applies to a file that did not exist.
void replace_file(Machine& machine, std::string_view path, std::string_view bytes, unsigned mode = 0644);
// The same with UTF-8 text written in the machine's ANSI code page.
void replace_text_file(Machine& machine, std::string_view path, std::string_view text, unsigned mode = 0644);

}  // namespace vestra::platform::fs
