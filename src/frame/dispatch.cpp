/*
 * Runs one member call. For a framed member it first checks the count of frame arguments. On the
 * master it forwards the call when bkwebip is non-empty. On a controlled server it returns the
 * access check's refusal code. Otherwise the body found by name runs with a CallContext that holds
 * a copy of the frame arguments, which nested reuses.
 */
#include "frame/dispatch.h"

#include "base/error.h"
#include "frame/access_check.h"
#include "frame/bodies.h"
#include "frame/forward.h"

namespace vestra::frame {
namespace {

Variant run_body(Session& session, std::string_view name, std::span<Variant> own, std::span<const Variant> frame) {
    const Body* body = find_body(name);
    if (!body) throw base::Error(base::errors::not_implemented, std::string(name) + " is not implemented yet");
    // More own arguments than the body takes is an error; fewer are padded below.
    if (body->arity < own.size())
        throw base::Error(base::errors::bad_param_count, "Wrong number of arguments: '" + std::string(name) + "'");
    CallContext call(session, std::vector<Variant>(frame.begin(), frame.end()));
    if (body->arity == own.size()) return body->fn(call, own);
    // One body serves a member whose forms differ by build (hostval): the form with
    // fewer parameters leaves the rest Empty.
    std::vector<Variant> padded(own.begin(), own.end());
    // Example: a body of arity 3 called with 2 arguments gets a default-constructed third Variant.
    padded.resize(body->arity);
    return body->fn(call, padded);
}

}  // namespace

size_t frame_arg_count(Build build) { return build == Build::master ? 4 : 2; }

Variant run_member(Session& session, std::string_view name, bool framed, std::span<Variant> own,
                   std::span<const Variant> frame, std::span<const std::string_view> params) {
    if (framed) {
        if (frame.size() != frame_arg_count(session.build()))
            throw base::Error(base::errors::bad_param_count, "Wrong number of frame arguments: '" + std::string(name) + "'");
        if (session.build() == Build::master) {
            // With an empty bkwebip, the master runs the body locally.
            if (!base::to_text(frame[0]).empty()) return forward(session, name, own, frame, params);
        } else if (auto refused = access_check(session, frame[0], frame[1])) {
            return Variant(*refused);
        }
    }
    return run_body(session, name, own, frame);
}

Variant CallContext::nested(std::string_view operation, std::vector<Variant>& args) {
    return run_member(session_, operation, true, args, frame_args_);
}

}  // namespace vestra::frame
