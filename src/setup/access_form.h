#pragma once
// The access settings window clientform without its widgets: the master-address
// field (Text3, masked once it shows a stored digest), the access password
// (Text4), and what Set and the mouse presses do. Writes the access file that
// the controlled build's access check reads.
#include <string>

#include "setup/desktop.h"
#include "setup/single_line.h"

namespace vestra::setup {

class AccessForm {
public:
    explicit AccessForm(Tool& tool) : tool_(tool) {}

    // Start-up's filling from the access file; raises when it cannot be read.
    void load();
    // Set (Command1): checks, then writes the access file; a failed write ends
    // the program with the error's box.
    void set();
    // A mouse press on Text3 and on Text4.
    void press_master();
    void press_password();
    void open_site() { tool_.desktop.open_site(Window::access, tool_.site_address); }

    const std::string& master() const { return master_; }
    bool master_masked() const { return master_masked_; }
    const std::string& password() const { return password_; }
    // What the user types; a box holds one line (see single_line.h).
    void set_master(std::string_view text) { master_ = first_line(text); }
    void set_password(std::string_view text) { password_ = first_line(text); }

private:
    void write(bool any_master);

    Tool& tool_;
    std::string master_;
    bool master_masked_ = false;
    std::string password_;
};

}  // namespace vestra::setup
