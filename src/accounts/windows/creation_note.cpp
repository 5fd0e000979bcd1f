#include "accounts/windows/creation_note.h"

#include "base/date.h"
#include "base/error.h"
#include "frame/build_settings.h"
#include "platform/machine/clock.h"

namespace vestra::accounts::windows {

std::string version_text() {
    return std::to_string(frame::kVersionMajor) + "." + std::to_string(frame::kVersionMinor);
}

std::string creation_note(platform::machine::Machine& machine) {
    const auto now = base::make_date(platform::machine::local_time(machine.now()));
    if (!now) throw base::Error(base::errors::unspecified, "the local time cannot be read");
    return "Vestra虚拟主机管理系统V" + version_text() + "版 创建于:" + base::date_text(*now);
}

}  // namespace vestra::accounts::windows
