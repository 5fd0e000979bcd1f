#pragma once
// Calls a member that must answer 1; anything else ends the benchmark, since
// timing a failing call would measure nothing.
#include <stdexcept>
#include <string>
#include <vector>

#include "base/variant.h"
#include "host/host_object.h"

namespace vestra::bench {

inline void call_expecting_one(host::HostObject& host, const char* member, std::vector<base::Variant> args) {
    const com::CallResult result = host.invoke(member, args);
    if (!result.ok() || base::to_text(result.value) != "1") throw std::runtime_error(std::string(member) + " failed");
}

}  // namespace vestra::bench
