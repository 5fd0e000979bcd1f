/*
 * Splits the text at its first three "&" into application, component and site, and leaves all the
 * rest, any "&" included, as the role.
 */
#include "setup/install_params.h"

#include "base/error.h"

namespace vestra::setup {

InstallParams parse_install_params(std::string_view text) {
    std::string fields[3];
    for (std::string& field : fields) {
        const size_t at = text.find('&');
        // Fewer than three "&" raise the error; "a&b&c&" gives an empty role.
        if (at == std::string_view::npos)
            throw base::Error(base::errors::subscript_out_of_range,
                              "Subscript out of range: AppCLISID.ini holds fewer than four fields");
        field = text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    return {fields[0], fields[1], fields[2], std::string(text)};
}

}  // namespace vestra::setup
