/*
 * Reads each child of W3SVC with its AnonymousUserName and reports whether any web site node other
 * than the given number uses that account, comparing case-insensitively and skipping children of
 * other classes.
 */
#include "web/sites/restoration/live_account.h"

#include "base/ascii.h"
#include "platform/metabase/metabase.h"

namespace vestra::web::sites::restoration {

bool another_site_runs_as(platform::machine::Machine& machine, const std::string& number, std::string_view account) {
    namespace metabase = platform::metabase;
    auto service = metabase::bind(machine, "IIS://127.0.0.1/W3SVC");
    for (const metabase::ChildRead& site : service.children_with({"AnonymousUserName"})) {
        if (!base::equal_ignoring_case(site.node.class_name(), "IIsWebServer") || site.node.name() == number) continue;
        if (base::equal_ignoring_case(site.get(0).text(), account)) return true;
    }
    return false;
}

}  // namespace vestra::web::sites::restoration
