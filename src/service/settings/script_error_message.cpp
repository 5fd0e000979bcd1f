/*
 * Reads the AspScriptErrorMessage property's fallback text from the metabase schema on the first
 * call, then returns that same cached string.
 */
#include "service/settings/script_error_message.h"

#include "platform/metabase/schema.h"

namespace vestra::service::settings {

const std::string& default_script_error_message() {
    static const std::string text =
        platform::metabase::find_property("AspScriptErrorMessage")->fallback->text();
    return text;
}

}  // namespace vestra::service::settings
