#pragma once
// Local bodies of the members, found by name. A body is a free function
//   Variant name(CallContext&, Variant& p1, Variant& p2, ...)
// with the member's own parameters in order; VESTRA_BODY(name) registers it, and
// the adapter below unpacks the argument list, so no body unpacks by hand.
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/call_context.h"
#include "frame/result_codes.h"

namespace vestra::frame {

using BodyFn = Variant (*)(CallContext&, std::span<Variant>);

struct Body {
    std::string_view name;
    size_t arity;
    BodyFn fn;
    std::string_view file;  // where the body stands, from the top of the tree ("src/web/...")
};

// The 16-bit 1 when done, else 0: the answer of a body that only succeeds or fails.
inline Variant answer(bool done) { return Variant(static_cast<int16_t>(done ? 1 : 0)); }

void register_body(const Body& body);
// nullptr when no body of that exact name is registered.
const Body* find_body(std::string_view name);
// Every registered body, by name.
std::vector<Body> registered_bodies();

namespace detail {

// The path from the last "src/" on, so the recorded file does not depend on where
// the tree was built or how the compiler spells the path.
constexpr std::string_view tree_path(std::string_view compiled) {
    const size_t inner = compiled.rfind("/src/");
    if (inner != std::string_view::npos) return compiled.substr(inner + 1);
    return compiled.starts_with("src/") ? compiled : compiled.substr(compiled.rfind('/') + 1);
}

template <typename... P>
constexpr size_t arity_of(Variant (*)(CallContext&, P...)) {
    return sizeof...(P);
}

template <auto Fn, size_t... I>
Variant call_unpacked(CallContext& call, [[maybe_unused]] std::span<Variant> args, std::index_sequence<I...>) {
    return Fn(call, args[I]...);
}

template <auto Fn>
Variant call_body(CallContext& call, std::span<Variant> args) {
    return call_unpacked<Fn>(call, args, std::make_index_sequence<arity_of(Fn)>{});
}

struct BodyRegistrar {
    explicit BodyRegistrar(const Body& body) { register_body(body); }
};

}  // namespace detail
}  // namespace vestra::frame

// The file's path is worked out by the compiler, not at every start of a program.
#define VESTRA_BODY(fn)                                                                                  \
    static constexpr std::string_view vestra_body_file_##fn = ::vestra::frame::detail::tree_path(__FILE__); \
    static const ::vestra::frame::detail::BodyRegistrar vestra_body_registrar_##fn{                      \
        {#fn, ::vestra::frame::detail::arity_of(&fn), &::vestra::frame::detail::call_body<&fn>,          \
         vestra_body_file_##fn}}
