#pragma once
// A loopback proxy in front of a real database server that breaks the server's
// answer to one statement: once the client has sent a text holding `trigger`,
// the server's bytes after that point are cut after `cut_after` bytes (the
// connection then ends), or trickled one byte every `trickle_every`. Everything
// before the trigger passes unchanged. started_breaking() tells a test that a
// connection has reached the broken answer.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "support/loopback_listener.h"

namespace vestra::testing {

class BreakingProxy {
public:
    struct Break {
        std::string trigger;
        std::optional<size_t> cut_after;                        // else trickled
        std::chrono::milliseconds trickle_every{1500};
    };
    BreakingProxy(std::string upstream_port, Break how);
    std::string port() const { return listener_.port(); }
    // Whether a connection has sent the trigger; waits for it at most `limit`.
    bool started_breaking(std::chrono::milliseconds limit) const;

private:
    void serve(int client);

    std::string upstream_port_;
    Break how_;
    std::atomic<bool> breaking_{false};
    LoopbackListener listener_;
};

}  // namespace vestra::testing
