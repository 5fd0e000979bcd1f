#pragma once
// The custom error list of a site: 38 rows "status,sub-code,FILE,page" in a fixed
// order, each row in the group of its status code. A group takes either the
// default pages of the component folder or one page of the site's own.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metabase/metabase.h"

namespace vestra::web::errors {

// The groups, in the order of their page arguments (err400 ... err500).
inline constexpr std::array<std::string_view, 5> kGroups = {"400", "401", "403", "404", "500"};

// One page per group: empty for the default pages, else a name below the site root.
using GroupPages = std::array<std::string, kGroups.size()>;

// The 38 rows. `default_folder` ends with "\"; a custom page is site root + "\" + name.
platform::metabase::List error_rows(std::string_view default_folder, std::string_view site_root,
                                    const GroupPages& pages);

// The names of the default pages, each once, in the order of the rows.
std::vector<std::string_view> default_page_names();

}  // namespace vestra::web::errors
