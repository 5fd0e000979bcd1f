#pragma once
// What an installer makes for a controlled server beyond its files: the COM+
// application holding vestra_c.host with the role its pages' account joins, the
// controlled IIS site whose root is the component's "web" folder, and the install
// parameters file AppCLISID.ini that the setup tool reads.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::tools::machine_cli {

struct ControlledNode {
    std::string application;  // the COM+ application's catalog key
    std::string component;    // the class id of vestra_c.host
    std::string site;         // the controlled site's number
    std::string role;         // the COM+ role
};

// Makes what is missing for the component folder `folder` (its module
// registered). Installing again keeps the application and the site that the
// folder's AppCLISID.ini names while they exist, and what the setup tool set on them.
ControlledNode set_up_controlled_node(platform::machine::Machine& machine, const std::string& folder);

}  // namespace vestra::tools::machine_cli
