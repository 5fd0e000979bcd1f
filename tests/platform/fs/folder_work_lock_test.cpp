// Turns on a folder: one path as Windows compares it is one turn, kept in the
// machine's own lock folder, and a turn not had in time is an error.
#include "platform/fs/folder_work_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/error.h"
#include "platform/machine/machine_key_lock.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

class FolderWorkLockTest : public testing::TempMachine {
protected:
    // The error number of taking the turn now (0: taken, and let go again).
    int32_t take(std::string_view folder) {
        try {
            FolderWorkLock turn(*machine, folder, std::chrono::milliseconds(50));
            return 0;
        } catch (const base::Error& e) {
            return e.number();
        }
    }
};

TEST_F(FolderWorkLockTest, OnePathInAnyLetterCaseIsOneTurn) {
    std::optional<FolderWorkLock> held;
    held.emplace(*machine, "D:\\Mail\\vestrahostmail", std::chrono::milliseconds(0));
    const int32_t busy = machine::kLockNotTaken;
    struct Case {
        const char* folder;
        int32_t number;
    };
    for (const Case& c : {Case{"d:\\MAIL\\VestraHostMail", busy}, Case{"D:/mail//vestrahostmail\\.\\", busy},
                          Case{"D:\\mail\\x\\..\\vestrahostmail", busy}, Case{"D:\\mail\\vestrahostmail\\x", 0},
                          Case{"E:\\mail\\vestrahostmail", 0}, Case{"D:\\mail", 0}, Case{"mail", 76}, Case{"", 76}}) {
        EXPECT_EQ(take(c.folder), c.number) << c.folder;
    }
    held.reset();
    EXPECT_EQ(take("d:\\MAIL\\VestraHostMail"), 0);
    // Nothing of it lies on a drive: the folder named is never made or touched.
    EXPECT_FALSE(std::filesystem::exists(machine->root() / "drives" / "d" / "mail"));
    EXPECT_TRUE(std::filesystem::is_directory(machine->root() / "locks"));
}

}  // namespace
}  // namespace vestra::platform::fs
