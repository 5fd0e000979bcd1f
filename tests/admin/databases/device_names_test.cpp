// The device names Windows takes in every folder, and near misses that are
// ordinary names.
#include <gtest/gtest.h>

#include "admin/databases/device_names.h"

namespace vestra::admin::databases {
namespace {

TEST(DeviceNames, DevicesInAnyFormAndOrdinaryNames) {
    for (const char* name : {"NUL", "con", "Prn", "aux", "COM1", "com9", "LPT1", "lpt1.txt", "nul.tar.gz", "CON.",
                             "NUL ", "Aux. ", "nul .txt", "CONIN$", "conout$", "COM\u00B9", "lpt\u00B2", "LPT\u00B3.log"})
        EXPECT_TRUE(is_windows_device_name(name)) << name;
    for (const char* name : {"", "NULL", "console", "COM0", "LPT10", "COM", "xnul", "nul_Data.MDF", "COM\u2074",
                             "CONIN", "shop", ".nul", "COM1x"})
        EXPECT_FALSE(is_windows_device_name(name)) << name;
}

}  // namespace
}  // namespace vestra::admin::databases
