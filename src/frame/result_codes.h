#pragma once
// Result codes of the operations: each declared once, as a named constant with
// its meaning beside the bodies that return it, and listed per member with
// VESTRA_RESULTS(member, codes...), from which docs/MEMBERS.md and
// `vestractl --help` are made, so the reference cannot drift from the code.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vestra::frame {

struct ResultCode {
    int32_t value;
    std::string_view meaning;
    // A body returns it as the number: base::code(kSiteMissing).
    constexpr operator int32_t() const { return value; }
};

void register_results(std::string_view member, std::initializer_list<ResultCode> codes);
// The codes a member returns, in the order they were listed; empty when none are.
const std::vector<ResultCode>& member_results(std::string_view member);
// Every member that lists codes, by name.
std::vector<std::string_view> members_with_results();

namespace detail {
struct ResultsRegistrar {
    ResultsRegistrar(std::string_view member, std::initializer_list<ResultCode> codes) {
        register_results(member, codes);
    }
};
}  // namespace detail

}  // namespace vestra::frame

#define VESTRA_RESULTS(member, ...) \
    static const ::vestra::frame::detail::ResultsRegistrar vestra_results_##member{#member, {__VA_ARGS__}}
