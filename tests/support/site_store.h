#pragma once
// A site stored in a machine's metabase with its ROOT folder node, as the tests
// and benchmarks need one.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::testing {

void store_site(platform::machine::Machine& machine, const std::string& number, const std::string& root_path);

}  // namespace vestra::testing
