#pragma once
// The start-up window LoadExe without its widgets: its one-shot timer fills the
// access settings window and shows it or the install wizard, by the lock file.
#include "setup/access_form.h"

namespace vestra::setup {

class Startup {
public:
    Startup(Tool& tool, AccessForm& access) : tool_(tool), access_(access) {}

    // Timer1 fired. A failure reading the access file ends the program.
    void timer();
    bool timer_enabled() const { return timer_enabled_; }

private:
    Tool& tool_;
    AccessForm& access_;
    bool timer_enabled_ = true;
};

}  // namespace vestra::setup
