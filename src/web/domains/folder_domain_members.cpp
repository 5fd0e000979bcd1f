// addfoldedomain, delfoldedomain, delfoldealldomain: host names mapped to
// sub-folders of a site through SubDomain.ini and the service-wide filter.
#include <algorithm>

#include "base/codepage.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "web/domains/folder_domains.h"
#include "web/domains/subdomain_map.h"
#include "web/filters/filters.h"
#include "frame/bodies.h"
#include "web/sites/result_codes.h"
#include "frame/component_path.h"
#include "web/sites/lookups.h"
#include "web/sites/name_checks.h"
#include "web/sites/site_number.h"

namespace vestra::web::domains {
namespace {

using base::Variant;
using frame::CallContext;

constexpr frame::ResultCode kFolderMissing{-601233, "the sub-folder does not exist below the site root"};
constexpr frame::ResultCode kMapMissing{-165323, "SubDomain.ini does not exist"};

// The site number as map lines hold it.
std::string site_text(const Variant& ifid) {
    const auto number = sites::site_number(ifid);
    return number ? *number : base::to_text(ifid);
}

// A sub-folder named relative to the site root: no TAB, CR or LF (they would
// forge lines of the map), not rooted, no drive or stream, no ".." step.
bool relative_folder_passes(std::string_view folder) {
    if (folder.find_first_of("\t\r\n:") != std::string_view::npos) return false;
    if (!folder.empty() && (folder.front() == '\\' || folder.front() == '/')) return false;
    for (size_t at = 0; at <= folder.size();) {
        const size_t end = std::min(folder.find_first_of("\\/", at), folder.size());
        if (folder.substr(at, end - at) == "..") return false;
        at = end + 1;
    }
    return true;
}

Variant addfoldedomain(CallContext& call, Variant& ifid, Variant& folder, Variant& idip, Variant& domain) {
    auto& machine = call.machine();
    base::PendingError error;
    std::string sub, root;
    error.attempt([&] { sub = base::to_text(folder); });
    if (error.pending() || !relative_folder_passes(sub)) return base::code(kFolderMissing);
    error.attempt([&] { root = base::to_text(sites::userpath(call, ifid)); });
    const std::string target = root + "\\" + sub;
    bool present = false;
    error.attempt([&] { present = platform::fs::folder_exists(machine, target); });
    if (!present || root == "0" || !platform::fs::resolves_within(root, target)) return base::code(kFolderMissing);

    SubDomainMap map(machine, call.component_folder());
    const bool first = !map.exists();
    // The filter must be named as the web server finds it: asked before anything changes.
    const std::string component = first ? frame::component_windows_path(call) : std::string();
    // Read before anything changes: a map that cannot be read is never rewritten
    // without its old lines. A last line without its line end is kept as a line of
    // its own rather than joined to the new one.
    std::vector<std::string> lines = first ? std::vector<std::string>{} : map.lines(true);
    std::vector<Variant> add{ifid, idip, Variant(std::string()), domain};
    const Variant added = call.nested("AddDomain", add);
    if (!base::equals_number(added, 1)) return added;
    lines.push_back(map.map_line(site_text(ifid), sub, base::to_text(domain)));
    error.attempt([&] { map.write(lines); });
    if (!first) return base::ok();

    const std::string isapi = component + "\\isapi";
    // Read rights are all the filter needs; modify rights for everyone on the
    // folder of a DLL that the web service loads would let anyone replace it.
    std::vector<Variant> grant{Variant(isapi), Variant("Everyone"), Variant(int16_t{1})};
    error.attempt([&] { call.nested("setiiscacls", grant); });
    const std::string filter = isapi + "\\domain.dll";
    error.attempt([&] { filters::add_service_filter(machine, Variant("domain"), Variant(filter)); });
    Variant result = base::ok();
    std::vector<Variant> restart{Variant(int16_t{1})};
    error.attempt([&] { result = call.nested("iisreboot", restart); });
    return result;
}

Variant delfoldedomain(CallContext& call, Variant& ifid, Variant& folder, Variant& domain) {
    SubDomainMap map(call.machine(), call.component_folder());
    if (!map.exists()) return base::code(kMapMissing);
    const std::vector<std::string> lines = map.lines();
    std::vector<Variant> del{ifid, domain};
    const Variant removed = call.nested("deldomain", del);
    if (!base::equals_number(removed, 1)) return removed;
    const std::string mapping = map.map_line(site_text(ifid), base::to_text(folder), base::to_text(domain));
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line != mapping) kept.push_back(line);
    base::PendingError error;
    error.attempt([&] { map.write(kept); });
    return base::ok();
}

}  // namespace

// Lines are matched by the text of `ifid` as given: "012" is not site 12's.
Variant delfoldealldomain(CallContext& call, Variant& ifid) {
    SubDomainMap map(call.machine(), call.component_folder());
    if (!map.exists()) return base::code(kMapMissing);
    const std::string site = base::to_ansi(base::to_text(ifid), call.machine().code_page());
    std::vector<std::string> kept;
    for (const std::string& line : map.lines())
        if (site_field(line) != site) kept.push_back(line);
    base::PendingError error;
    error.attempt([&] { map.write(kept); });
    return base::ok();
}

VESTRA_BODY(addfoldedomain);
VESTRA_BODY(delfoldedomain);
VESTRA_BODY(delfoldealldomain);
// The nested AddDomain, deldomain and iisreboot answer with their own codes too.
VESTRA_RESULTS(addfoldedomain, kFolderMissing, sites::kBadName, sites::kSiteMissing, sites::kResetProgramMissing);
VESTRA_RESULTS(delfoldedomain, kMapMissing, sites::kSiteMissing);
VESTRA_RESULTS(delfoldealldomain, kMapMissing);

}  // namespace vestra::web::domains
