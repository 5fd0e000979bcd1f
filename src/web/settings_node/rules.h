#pragma once
// How each site-settings operation takes its settings node (settings_node.h):
// its node for an empty `dirname`, its site-missing code, and what an error
// pending after the node step means for it.
#include "web/settings_node/settings_node.h"
#include "web/sites/result_codes.h"

namespace vestra::web::settings_node::rules {

using sites::kSiteMissing;
inline constexpr frame::ResultCode kSetdocNodeFailed{-901100, "the settings node could not be made or saved"};
inline constexpr frame::ResultCode kAsphpathNodeFailed{-921101, "the settings node could not be made or saved"};
inline constexpr frame::ResultCode kAspdebugNodeFailed{-921121, "the settings node could not be made or saved"};
inline constexpr frame::ResultCode kErrscripttsNodeFailed{-700100, "the settings node could not be made or saved"};
inline constexpr frame::ResultCode kSetaegisNodeFailed{-952523, "the settings node could not be made or saved"};
inline constexpr frame::ResultCode kSeterrNodeFailed{-601100, "the site is missing or the settings node could not be made"};

inline constexpr Rule setdoc{EmptyDirNode::site_by_class, kSiteMissing, AfterNode::report, kSetdocNodeFailed};
inline constexpr Rule asphpath{EmptyDirNode::site_by_class, kSiteMissing, AfterNode::report, kAsphpathNodeFailed};
inline constexpr Rule aspdebug{EmptyDirNode::site_by_class, kSiteMissing, AfterNode::report, kAspdebugNodeFailed};
inline constexpr Rule errscriptts{EmptyDirNode::site_by_path, kSiteMissing, AfterNode::report, kErrscripttsNodeFailed};
inline constexpr Rule setaegis{EmptyDirNode::site_by_path, kSiteMissing, AfterNode::report, kSetaegisNodeFailed};
// The pending error turns the final save into -910125.
inline constexpr Rule netstate{EmptyDirNode::site_by_path, kSiteMissing, AfterNode::keep};
inline constexpr Rule seterr{EmptyDirNode::root, kSiteMissing, AfterNode::report, kSeterrNodeFailed};
// The pending error turns the final save into -328525.
inline constexpr Rule hostipsec{EmptyDirNode::root, kSiteMissing, AfterNode::keep};
// The pending error turns the final save, if reached, into -388565.
inline constexpr Rule delhostmime{EmptyDirNode::root, kSiteMissing, AfterNode::keep};
// An existing folder node is only bound here: it is named and made an application
// when the new entry is written.
inline constexpr Rule addhostmime{EmptyDirNode::root, kSiteMissing, AfterNode::clear, 0, false};
// Not tested: the result stays 1.
inline constexpr Rule iisapp{EmptyDirNode::root, kSiteMissing, AfterNode::keep};

}  // namespace vestra::web::settings_node::rules
