/*
 * Reads the schema's fallback AspScriptErrorMessage once, on the first call, and returns that same
 * text afterwards.
 */
#include "web/settings/script_error_message.h"

#include "platform/metabase/schema.h"

namespace vestra::web::settings {

const std::string& default_script_error_message() {
    static const std::string text =
        platform::metabase::find_property("AspScriptErrorMessage")->fallback->text();
    return text;
}

}  // namespace vestra::web::settings
