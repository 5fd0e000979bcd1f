#pragma once
// How each site-settings operation takes its settings node (settings_node.h):
// its node for an empty `dirname`, its site-missing code, and what an error
// pending after the node step means for it.
#include "web/settings_node/settings_node.h"

namespace vestra::web::settings_node::rules {

inline constexpr Rule setdoc{EmptyDirNode::site_by_class, -601100, AfterNode::report, -901100};
inline constexpr Rule asphpath{EmptyDirNode::site_by_class, -601100, AfterNode::report, -921101};
inline constexpr Rule aspdebug{EmptyDirNode::site_by_class, -601100, AfterNode::report, -921121};
inline constexpr Rule errscriptts{EmptyDirNode::site_by_path, -601100, AfterNode::report, -700100};
inline constexpr Rule setaegis{EmptyDirNode::site_by_path, -601100, AfterNode::report, -952523};
// The pending error turns the final save into -910125.
inline constexpr Rule netstate{EmptyDirNode::site_by_path, -601100, AfterNode::keep};
inline constexpr Rule seterr{EmptyDirNode::root, -601100, AfterNode::report, -601100};
// The pending error turns the final save into -328525.
inline constexpr Rule hostipsec{EmptyDirNode::root, -601100, AfterNode::keep};
// The pending error turns the final save, if reached, into -388565.
inline constexpr Rule delhostmime{EmptyDirNode::root, -601100, AfterNode::keep};
// An existing folder node is only bound here: it is named and made an application
// when the new entry is written.
inline constexpr Rule addhostmime{EmptyDirNode::root, -601100, AfterNode::clear, 0, false};
// Not tested: the result stays 1.
inline constexpr Rule iisapp{EmptyDirNode::root, -601100, AfterNode::keep};

}  // namespace vestra::web::settings_node::rules
