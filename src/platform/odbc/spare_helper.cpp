#include "platform/odbc/spare_helper.h"

#include <unistd.h>

#include <mutex>

#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc::detail {

namespace {

class SpareHelper {
public:
    ~SpareHelper() { forget_if_forked(); }

    std::unique_ptr<process::HelperChild> take() {
        std::lock_guard lock(mutex_);
        forget_if_forked();
        return std::move(helper_);
    }

    // The helper that was not kept, to be ended outside the lock.
    std::unique_ptr<process::HelperChild> keep(std::unique_ptr<process::HelperChild> helper) {
        std::lock_guard lock(mutex_);
        forget_if_forked();
        if (!helper_) helper_ = std::move(helper);
        return helper;
    }

private:
    // A copy of this process made by fork holds its parent's helper, which it
    // may neither use nor end: it lets go of it, and the parent's stays as it was.
    void forget_if_forked() {
        if (getpid() == owner_) return;
        if (helper_) helper_->disown();
        helper_.reset();
        owner_ = getpid();
    }

    std::mutex mutex_;
    std::unique_ptr<process::HelperChild> helper_;
    pid_t owner_ = getpid();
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
