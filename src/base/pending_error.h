#pragma once
// Failures passed over: a body that goes on past failing steps runs each step
// through `attempt`; the error stays pending until the body reads and clears it,
// exactly where its rules say.
#include <optional>
#include <utility>

#include "base/error.h"

namespace vestra::base {

class PendingError {
public:
    // Runs `step`; a raised error becomes the pending one (a later error replaces
    // an earlier one, as the script host's error object does). Returns whether the
    // step succeeded.
    template <typename Step>
    bool attempt(Step&& step) {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const Error& e) {
            error_ = e;
        } catch (const std::exception& e) {
            error_ = Error(errors::unspecified, e.what());
        }
        return false;
    }

    bool pending() const { return error_.has_value(); }
    int32_t number() const { return error_ ? error_->number() : 0; }
    const std::optional<Error>& error() const { return error_; }
    void clear() { error_.reset(); }

private:
    std::optional<Error> error_;
};

}  // namespace vestra::base
