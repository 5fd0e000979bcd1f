#pragma once
// The install parameters file AppCLISID.ini that the installer leaves in the
// tool's folder: four fields joined by "&"; everything after the third "&" is
// the role name.
#include <string>
#include <string_view>

namespace vestra::setup {

struct InstallParams {
    std::string application;  // the COM+ application's catalog key
    std::string component;    // the component's class id, as the catalog keys it
    std::string site;         // the controlled site's IIS number
    std::string role;         // the COM+ role to grant
};

// Raises "Subscript out of range" when the text holds fewer than four fields.
InstallParams parse_install_params(std::string_view text);

}  // namespace vestra::setup
