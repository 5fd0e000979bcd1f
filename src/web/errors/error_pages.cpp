/*
 * Builds the custom error list from a fixed table in which each of the 38 rows carries a status, a
 * sub-code and a default page name. For each row, error_rows picks either that default page in the
 * component folder or the custom page of the row's group below the site root. page_of_group finds
 * a row's slot in GroupPages through the order of kGroups.
 */
#include "web/errors/error_pages.h"

#include <algorithm>

namespace vestra::web::errors {
namespace {

struct Row {
    std::string_view status;
    std::string_view sub_code;
    std::string_view default_page;
};

// No row for 403.14 and none for other status codes.
constexpr std::array<Row, 38> kRows = {{
    {"400", "0", "400.htm"},
    {"401", "1", "401-1.htm"},    {"401", "2", "401-2.htm"},    {"401", "3", "401-3.htm"},
    {"401", "4", "401-4.htm"},    {"401", "5", "401-5.htm"},    {"401", "7", "401-1.htm"},
    {"403", "1", "403-1.htm"},    {"403", "2", "403-2.htm"},    {"403", "3", "403-3.htm"},
    {"403", "4", "403-4.htm"},    {"403", "5", "403-5.htm"},    {"403", "6", "403-6.htm"},
    {"403", "7", "403-7.htm"},    {"403", "8", "403-8.htm"},    {"403", "9", "403-9.htm"},
    {"403", "10", "403-10.htm"},  {"403", "11", "403-11.htm"},  {"403", "12", "403-12.htm"},
    {"403", "13", "403-13.htm"},  {"403", "15", "403-15.htm"},  {"403", "16", "403-16.htm"},
    {"403", "17", "403-17.htm"},  {"403", "18", "403.htm"},     {"403", "19", "403.htm"},
    {"403", "20", "403-20.htm"},
    {"404", "0", "404b.htm"},     {"404", "2", "404b.htm"},     {"404", "3", "404b.htm"},
    {"500", "0", "500.htm"},      {"500", "12", "500-12.htm"},  {"500", "13", "500-13.htm"},
    {"500", "15", "500-15.htm"},  {"500", "16", "500.htm"},     {"500", "17", "500.htm"},
    {"500", "18", "500.htm"},     {"500", "19", "500.htm"},     {"500", "100", "500.htm"},
}};

// Every status in kRows is one of kGroups, so the index found is always below the array size.
const std::string& page_of_group(const GroupPages& pages, std::string_view status) {
    return pages[static_cast<size_t>(std::find(kGroups.begin(), kGroups.end(), status) - kGroups.begin())];
}

}  // namespace

platform::metabase::List error_rows(std::string_view default_folder, std::string_view site_root,
                                    const GroupPages& pages) {
    platform::metabase::List rows;
    for (const Row& row : kRows) {
        const std::string& custom = page_of_group(pages, row.status);
        // Example: row 401,2 with an empty 401 page gives default_folder + "401-2.htm". With page
        // "e.htm" it gives site_root + "\e.htm", so every 401 row points at that one file.
        const std::string page = custom.empty() ? std::string(default_folder) + std::string(row.default_page)
                                                : std::string(site_root) + "\\" + custom;
        rows.push_back(std::string(row.status) + "," + std::string(row.sub_code) + ",FILE," + page);
    }
    return rows;
}

std::vector<std::string_view> default_page_names() {
    std::vector<std::string_view> names;
    // A page shared by several rows, such as 401-1.htm for sub-codes 1 and 7, is kept at its first
    // place only.
    for (const Row& row : kRows)
        if (std::find(names.begin(), names.end(), row.default_page) == names.end()) names.push_back(row.default_page);
    return names;
}

}  // namespace vestra::web::errors
