/*
 * Keeps, for the whole process, each member's listed result codes by member name, filled as
 * VESTRA_RESULTS objects are constructed and read by the lookups afterwards.
 */
#include "frame/result_codes.h"

#include <map>

namespace vestra::frame {
namespace {

// A function-local static exists before its first use, even when a registrar in another file runs
// before anything here.
std::map<std::string_view, std::vector<ResultCode>>& table() {
    static std::map<std::string_view, std::vector<ResultCode>> results;
    return results;
}

}  // namespace

void register_results(std::string_view member, std::initializer_list<ResultCode> codes) {
    // Listing a member twice appends the second codes after the first, in order.
    auto& listed = table()[member];
    listed.insert(listed.end(), codes.begin(), codes.end());
}

const std::vector<ResultCode>& member_results(std::string_view member) {
    static const std::vector<ResultCode> none;
    const auto it = table().find(member);
    return it == table().end() ? none : it->second;
}

std::vector<std::string_view> members_with_results() {
    std::vector<std::string_view> names;
    for (const auto& [name, codes] : table()) names.push_back(name);
    return names;
}

}  // namespace vestra::frame
