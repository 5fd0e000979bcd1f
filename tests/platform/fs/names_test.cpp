// Names as NTFS compares them (Unicode simple uppercase) and the device names
// Windows cannot hold, in the comparison alone and through the file layer.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;

TEST(Names, CaseIsFoldedOverAllOfUnicode) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"Привет.txt", "привет.TXT", true},
        {"Été", "été", true},
        {"ÉTÉ", "été", true},
        {"Файл", "файл", true},
        {"ΣΟΦΙΑ", "σοφια", true},
        {"readme.txt", "README.TXT", true},
        {"中文", "中文", true},
        {"straße", "STRASSE", false},  // no simple uppercase of ß: two names on NTFS
        {"e", "é", false},
        {"a\xff", "A\xff", true},       // bytes that are no UTF-8 stay as they are
        {"a\xff", "a\xfe", false},
        // ASCII on one side only: "ı" has the uppercase "I", "İ" only itself.
        {"fıle.txt", "FILE.TXT", true},
        {"FİLE", "file", false},
        {"index.htm", "index.html", false},  // a prefix is another name
        {"index.htm", "INDEX.HTMé", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Names, DeviceNamesInAnyCaseWithAnyExtension) {
    const std::vector<std::string> devices = {"CON",     "con",     "nul.txt", "AUX.html", "PRN.tar.gz", "COM1",
                                              "com9.x",  "lpt1.log", "LPT9",   "CONIN$",  "conout$",    "COM¹",
                                              "lpt³.txt", "CON.",   "nul ",    "NUL .txt", "Aux.."};
    for (const std::string& name : devices) EXPECT_TRUE(is_device_name(name)) << name;
    const std::vector<std::string> names = {"CONSOLE", "COM0", "COM10", "LPT", "xnul", "nul_x.txt", "con-1",
                                            "CONIN$.txt", "COM⁴", "", "auxiliary.htm"};
    for (const std::string& name : names) EXPECT_FALSE(is_device_name(name)) << name;
    // A path through a device name names nothing, as one holding '"' does.
    for (const std::string path : {"D:\\nul.txt", "D:\\web\\CON\\a.htm", "D:\\com¹"})
        EXPECT_FALSE(parse_windows_path(path)) << path;
    EXPECT_FALSE(path_beneath("D:\\web", "sub\\lpt1.log"));
}

class FileNames : public testing::TempMachine {};

TEST_F(FileNames, FoldersAndFilesAreOneNameInEveryLetterCase) {
    stdfs::create_directories(win("D:\\"));
    create_folder(*machine, "D:\\Été");
    for (const std::string other : {"D:\\été", "D:\\ÉTÉ"}) {
        try {
            create_folder(*machine, other);
            ADD_FAILURE() << other;
        } catch (const base::Error& e) {
            EXPECT_EQ(e.number(), errors::file_already_exists) << other;
        }
    }
    replace_file(*machine, "D:\\Été\\Привет.txt", "one");
    replace_file(*machine, "D:\\été\\ПРИВЕТ.txt", "two");
    const auto entries = list_folder(*machine, "D:\\ÉTÉ");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Привет.txt");
    EXPECT_EQ(read_file(*machine, "D:\\été\\привет.TXT"), "two");
    for (const std::string device : {"D:\\CON", "D:\\Été\\aux.html"}) {
        EXPECT_THROW(create_folder(*machine, device), base::Error) << device;
        EXPECT_THROW(replace_file(*machine, device, "x"), base::Error) << device;
    }
    EXPECT_EQ(list_folder(*machine, "D:\\").size(), 1u);
}

// A writer's temporary file is nobody's content until it is put in place.
TEST_F(FileNames, ListingsLeaveOutFilesBeingWritten) {
    stdfs::create_directories(win("D:\\w"));
    std::ofstream(win("D:\\w") / "a.txt") << "a";
    std::ofstream(win("D:\\w") / (".~vestra-" + std::to_string(::getpid()) + "-00000000000000ab.tmp")) << "partial";
    const auto entries = list_folder(*machine, "D:\\w");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.txt");
    copy_folder(*machine, "D:\\w", "D:\\copy");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(win("D:\\copy")), stdfs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vestra::platform::fs
