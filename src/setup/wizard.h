#pragma once
// The install wizard softsetup without its widgets: its fields, the input checks
// and the set-up steps of "下一步(&N)", with the progress text of each step.
#include <string>

#include "setup/desktop.h"

namespace vestra::setup {

class Wizard {
public:
    explicit Wizard(Tool& tool);

    // Next (Command1): the checks, then every step; the whole run in one go.
    void next();
    void open_site() { tool_.desktop.open_site(Window::wizard, tool_.site_address); }

    // The fields as typed; each box holds one line, so next() keeps each up to
    // its first line break (see single_line.h).
    std::string address;             // http
    std::string port;                // IPPROD
    std::string user;                // user
    std::string password;            // password
    bool enforce_quotas = false;     // Option1 (else Option2)

    const std::string& info() const { return info_; }
    bool buttons_enabled() const { return buttons_enabled_; }

private:
    // The first failing input check's message, or "" when all pass.
    std::string_view input_fault() const;
    void run_steps();
    void progress(std::string_view text) { info_ = text; }

    Tool& tool_;
    std::string info_;
    bool buttons_enabled_ = true;
};

}  // namespace vestra::setup
