/*
 * Creates site `number` under W3SVC and commits it with set_info before its ROOT virtual
 * directory, whose Path is root_path, is created and committed.
 */
#include "support/site_store.h"

#include "platform/metabase/metabase.h"

namespace vestra::testing {

void store_site(platform::machine::Machine& machine, const std::string& number, const std::string& root_path) {
    auto site = platform::metabase::bind(machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", number);
    site.set_info();
    auto root = site.create("IIsWebVirtualDir", "ROOT");
    root.put("Path", root_path);
    root.set_info();
}

}  // namespace vestra::testing
