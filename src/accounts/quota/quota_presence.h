#pragma once
// Whether an account's quota is in place now, so that an undo removes only a
// quota that its own call made.
#include <string>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::accounts::quota {

// Quota kind 2: a directory quota on the folder `home`; any other value: the
// volume quota entry of `ftpuser` on the drive of `path`. False when that
// cannot be read.
bool quota_in_place(platform::machine::Machine& machine, const base::Variant& quota, const std::string& home,
                    const base::Variant& path, const base::Variant& ftpuser);

}  // namespace vestra::accounts::quota
