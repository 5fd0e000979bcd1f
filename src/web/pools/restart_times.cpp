/*
 * Splits an item list on "|" into restart times, keeping each piece before a bar and dropping the
 * text after the last bar.
 */
#include "web/pools/restart_times.h"

namespace vestra::web::pools {

platform::metabase::List restart_times(std::string_view retime) {
    platform::metabase::List times;
    for (size_t bar = retime.find('|'); bar != std::string_view::npos; bar = retime.find('|')) {
        times.emplace_back(retime.substr(0, bar));
        retime.remove_prefix(bar + 1);
    }
    return times;
}

}  // namespace vestra::web::pools
