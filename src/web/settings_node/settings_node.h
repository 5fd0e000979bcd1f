#pragma once
// The settings node of a site-settings operation: the node it works on for a site
// number `ifid` and a folder name `dirname`. An empty `dirname` gives the site (or
// its root) node; a given one the folder node below the site's ROOT, created and
// made an application the first time an operation names it. The folder node stays
// in place whatever the operation does afterwards.
//
// Operations differ in the node they take for an empty `dirname`, their codes,
// and what they do with an error left pending by the node step (rules.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/pending_error.h"
#include "base/variant.h"
#include "platform/metabase/metabase.h"

namespace vestra::web::settings_node {

// The node an empty `dirname` names.
enum class EmptyDirNode {
    site_by_class,  // GetObject("iiswebserver", ifid) on the web service node
    site_by_path,   // bound by the site's path
    root,           // the site's ROOT, bound by its path
};

// What the node step does when an error is pending at its end.
enum class AfterNode {
    report,  // the operation returns `node_error`
    keep,    // the error stays pending for the operation's own later test
    clear,   // the error is dropped
};

struct Rule {
    EmptyDirNode empty_dirname;
    int32_t site_missing;  // the site (or, for a given `dirname`, its ROOT) cannot be bound
    AfterNode after;
    int32_t node_error = 0;         // with AfterNode::report
    bool prepare_existing = true;   // name an existing folder node and make it an application
};

struct Outcome {
    platform::metabase::Node node;  // may hold no node when the error was kept or cleared
    std::optional<int32_t> code;    // set: the operation returns this code at once
};

// An `ifid` that is no site number (sites::site_number) gives the site-missing
// code. Clears `error` first; errors of the steps after the first binding are passed
// over into it as the rule says.
Outcome find(platform::machine::Machine& machine, base::PendingError& error, const Rule& rule,
             const base::Variant& ifid, const base::Variant& dirname);

// Paths of a site number checked by sites::site_number, so that no outside text
// other than the folder name becomes part of a path.
std::string root_path(std::string_view site);
std::string folder_path(std::string_view site, std::string_view dirname);

}  // namespace vestra::web::settings_node
