/*
 * Tests creating and looking up registered classes by ProgID on a temporary machine.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/registry/class_registry.h"
#include "support/temp_machine.h"

namespace vestra::platform::registry {
namespace {

class Registry : public testing::TempMachine {};

TEST_F(Registry, UnknownProgidCannotBeCreated) {
    try {
        create_object(machine, "vestra_x.host");
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_EQ(e.number(), base::errors::cannot_create_object);
    }
}

// The lowercase ProgID finds the mixed-case registration without the module file existing, and
// unregistering by module path removes the class.
TEST_F(Registry, RegistrationsAreStoredWithoutRegardToCase) {
    register_class(*machine, {"Vestra_M.Host", "{X}", "/nowhere/vestra_m.so"});
    const auto found = find_class(*machine, "vestra_m.host");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->module_path, "/nowhere/vestra_m.so");
    unregister_module(*machine, "/nowhere/vestra_m.so");
    EXPECT_FALSE(find_class(*machine, "vestra_m.host"));
}

}  // namespace
}  // namespace vestra::platform::registry
