#include "platform/odbc/spare_helper.h"

#include <unistd.h>

#include <mutex>

#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc::detail {

namespace {

class SpareHelper {
public:
    ~SpareHelper() {
        // A forked copy of this process does not own the helper: leave it be.
        if (getpid() != owner_) (void)helper_.release();
    }

    std::unique_ptr<process::HelperChild> take() {
        std::lock_guard lock(mutex_);
        return std::move(helper_);
    }

    // The helper that was not kept, to be ended outside the lock.
    std::unique_ptr<process::HelperChild> keep(std::unique_ptr<process::HelperChild> helper) {
        std::lock_guard lock(mutex_);
        if (!helper_) helper_ = std::move(helper);
        return helper;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<process::HelperChild> helper_;
    const pid_t owner_ = getpid();
};

SpareHelper& spare() {
    static SpareHelper kept;
    return kept;
}

}  // namespace

std::unique_ptr<process::HelperChild> take_helper() {
    // A kept helper that ended or spoke up since (killed, crashed) is replaced.
    if (auto kept = spare().take(); kept && kept->at_rest()) return kept;
    return std::make_unique<process::HelperChild>(session_program());
}

void keep_helper(std::unique_ptr<process::HelperChild> helper) { spare().keep(std::move(helper)); }

}  // namespace vestra::platform::odbc::detail
