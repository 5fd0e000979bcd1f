#pragma once
// Clearing up after a writer ended part way (a program killed at a time limit):
// the temporary file it was writing is removed at once, not when a later writer
// happens to come by.
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// Removes the temporary files of writers no longer running from the folder,
// and with `whole_tree` from all its subfolders too (never through a link).
// Nothing is raised: a folder that cannot be read is left as it is.
void remove_dead_writers_files(machine::Machine& machine, std::string_view folder, bool whole_tree);

}  // namespace vestra::platform::fs
