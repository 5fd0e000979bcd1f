// Removing a site's host-name mappings from any sub-domain map: every line of
// another site stays, in its order, and no line of the site is left.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/fuzz_machine.h"
#include "web/domains/subdomain_map.h"

using vestra::base::Variant;
using vestra::web::domains::site_field;
namespace fz = vestra::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    auto& m = fz::fuzz_machine();
    const auto map = m.component / "isapi" / "SubDomain.ini";
    std::filesystem::create_directories(map.parent_path());
    fz::write_file(map, file);

    m.call("delfoldealldomain", {Variant("7")});

    // The lines as the map reads them: split at CR LF, an unended last piece dropped.
    std::string expected;
    for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string_view::npos; at = end + 2) {
        const std::string_view line = file.substr(at, end - at);
        if (site_field(line) != "7") (expected += line) += "\r\n";
    }
    if (fz::read_file(map) != expected) std::abort();
    return 0;
}
