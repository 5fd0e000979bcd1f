/*
 * Builds the version text from the build's major and minor numbers, and the creation note from it
 * and now_text, which raises when the local time is unreadable.
 */
#include "accounts/windows/creation_note.h"

#include "accounts/windows/local_account.h"
#include "frame/build_settings.h"

namespace vestra::accounts::windows {

std::string version_text() {
    return std::to_string(frame::kVersionMajor) + "." + std::to_string(frame::kVersionMinor);
}

std::string creation_note(platform::machine::Machine& machine) {
    return "Vestra虚拟主机管理系统V" + version_text() + "版 创建于:" + now_text(machine);
}

}  // namespace vestra::accounts::windows
