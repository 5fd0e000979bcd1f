#pragma once
// The texts that mark what this system made: the product's version, and the note
// with the moment of making that the hosting accounts and mail accounts carry.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::accounts::windows {

// "2.0": the major and minor version.
std::string version_text();
// "Vestra虚拟主机管理系统V2.0版 创建于:" and the local date and time; raises when
// the local time cannot be read.
std::string creation_note(platform::machine::Machine& machine);

}  // namespace vestra::accounts::windows
