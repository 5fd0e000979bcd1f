// The fs layer refuses writes that would take a folder under a directory quota
// past its limit.
#include <fstream>
#include <functional>

#include "platform/fs/files.h"
#include "platform/quota/directory_quotas.h"
#include "support/temp_machine.h"

namespace vestra::platform::quota {
namespace {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;

// SetUp gives D:\web\site a 100-byte quota and fills 60 bytes of it with base, so 40 bytes remain
// at the start of each test.
class Enforcement : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        stdfs::create_directories(win("D:\\") / "web" / "site" / "deep");
        stdfs::create_directories(win("D:\\") / "free");
        ASSERT_TRUE(add_directory_quota(*machine, {"drives/d/web/site", "D:\\web\\site", 100}));
        put(win("D:\\web\\site") / "base", 60);
    }

    // Writes through std::ofstream on the host path, outside the fs layer, so the quota is not
    // checked on these writes.
    static void put(const stdfs::path& path, size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }
    // Returns the base::Error number that op throws, or 0 when op completes.
    static int32_t error_of(const std::function<void()>& op) {
        try {
            op();
        } catch (const base::Error& e) {
            return e.number();
        }
        return 0;
    }
};

// Worked numbers: 60 + 41 = 101 is refused and creates no file, while 60 + 40 = 100 is allowed.
// Replacing the 40 bytes with 41 counts the growth and is refused, which keeps the old bytes. Once
// base shrinks to 0, the full 100 fits. The WEB in the first path shows the quota folder matches
// without regard to case.
TEST_F(Enforcement, WritesPastTheLimitAreRefusedAndLeaveTheOldFile) {
    EXPECT_EQ(error_of([&] { fs::replace_file(*machine, "D:\\WEB\\site\\deep\\a", std::string(41, 'a')); }),
              fs::errors::disk_full);
    EXPECT_FALSE(stdfs::exists(win("D:\\web\\site\\deep") / "a"));
    fs::replace_file(*machine, "D:\\web\\site\\deep\\a", std::string(40, 'a'));  // exactly at the limit
    EXPECT_EQ(error_of([&] { fs::replace_file(*machine, "D:\\web\\site\\deep\\a", std::string(41, 'b')); }),
              fs::errors::disk_full);
    EXPECT_EQ(fs::read_file(*machine, "D:\\web\\site\\deep\\a"), std::string(40, 'a'));
    fs::replace_file(*machine, "D:\\web\\site\\base", "");  // shrinking is always allowed
    fs::replace_file(*machine, "D:\\web\\site\\deep\\a", std::string(100, 'c'));
    fs::replace_file(*machine, "D:\\web\\outside", std::string(1000, 'd'));  // no quota there

    // Raising the limit to 1000 lets 500 bytes in. After the quota is deleted, no size is checked.
    ASSERT_TRUE(set_directory_quota_limit(*machine, "drives/d/web/site", 1000));
    fs::replace_file(*machine, "D:\\web\\site\\deep\\a", std::string(500, 'e'));
    ASSERT_TRUE(delete_directory_quota(*machine, "drives/d/web/site"));
    fs::replace_file(*machine, "D:\\web\\site\\deep\\a", std::string(5000, 'f'));
}

// With 60 bytes used, big's 50 would make 110 and the tree's 30 + 30 would make 120. So the
// single-file copy, the move and the folder move are all refused and leave their sources in place.
TEST_F(Enforcement, CopiesAndMovesIntoTheFolderCount) {
    put(win("D:\\free") / "big", 50);
    stdfs::create_directories(win("D:\\free") / "tree");
    put(win("D:\\free\\tree") / "one", 30);
    put(win("D:\\free\\tree") / "two", 30);

    EXPECT_EQ(error_of([&] { fs::copy_file(*machine, "D:\\free\\big", "D:\\web\\site\\"); }), fs::errors::disk_full);
    EXPECT_EQ(error_of([&] { fs::move_file(*machine, "D:\\free\\big", "D:\\web\\site\\deep\\big"); }),
              fs::errors::disk_full);
    EXPECT_TRUE(stdfs::exists(win("D:\\free") / "big"));
    EXPECT_EQ(error_of([&] { fs::move_folder(*machine, "D:\\free\\tree", "D:\\web\\site\\tree"); }),
              fs::errors::disk_full);
    EXPECT_TRUE(stdfs::exists(win("D:\\free\\tree") / "two"));

    // A copy stops at the file that would pass the limit: the first one fits.
    EXPECT_EQ(error_of([&] { fs::copy_folder(*machine, "D:\\free\\tree", "D:\\web\\site\\tree"); }),
              fs::errors::disk_full);
    // copy_folder checks file by file: one brings the total to 90, two would make 120, so one
    // stays and two is never written.
    EXPECT_EQ(stdfs::file_size(win("D:\\web\\site\\tree") / "one"), 30u);
    EXPECT_FALSE(stdfs::exists(win("D:\\web\\site\\tree") / "two"));

    // Moves inside the folder add nothing, even when it is full.
    fs::move_file(*machine, "D:\\web\\site\\base", "D:\\web\\site\\deep\\base");
    // These moves stay under the same quota folder, so the used total stays at 90 and nothing is
    // refused.
    fs::move_folder(*machine, "D:\\web\\site\\deep", "D:\\web\\site\\tree\\deep");
    EXPECT_TRUE(fs::file_exists(*machine, "D:\\web\\site\\tree\\deep\\base"));
}

}  // namespace
}  // namespace vestra::platform::quota
