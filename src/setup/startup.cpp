/*
 * Turns the timer off first, so it fires only once even when loading fails. It then loads the
 * access form and shows the access window if the lock file exists, or the wizard if not.
 */
#include "setup/startup.h"

#include "platform/fs/host_file.h"
#include "setup/texts.h"

namespace vestra::setup {

void Startup::timer() {
    timer_enabled_ = false;
    try {
        access_.load();
        const bool locked = platform::fs::host_file_exists(tool_.folder / texts::kLockFileName);
        tool_.desktop.show(locked ? Window::access : Window::wizard);
    } catch (const base::Error& e) {
        end_with_error(tool_.desktop, e);
        return;
    }
    tool_.desktop.hide(Window::load);
}

}  // namespace vestra::setup
