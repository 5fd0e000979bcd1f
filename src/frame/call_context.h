#pragma once
// What a body sees of its call: the session, and the frame arguments it passes on
// to nested public operations.
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "frame/session.h"

namespace vestra::frame {

using base::Variant;

class CallContext {
public:
    CallContext(Session& session, std::vector<Variant> frame_args)
        : session_(session), frame_args_(std::move(frame_args)) {}

    Session& session() { return session_; }
    Build build() const { return session_.build(); }
    platform::machine::Machine& machine() { return session_.machine(); }
    const std::filesystem::path& component_folder() const { return session_.component_folder(); }
    md5::Md5& md5() { return session_.md5(); }
    int code_page() { return machine().code_page(); }
    const std::vector<Variant>& frame_args() const { return frame_args_; }

    // Calls another public operation with this call's frame arguments, so the
    // frame runs again (a controlled server repeats the access check). `args` are
    // the callee's own arguments, by reference.
    Variant nested(std::string_view operation, std::vector<Variant>& args);

private:
    Session& session_;
    std::vector<Variant> frame_args_;
};

}  // namespace vestra::frame
