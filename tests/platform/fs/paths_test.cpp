// Windows path rules on the emulated machine, as one table.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;

// host is written relative to the machine root in generic form, with forward slashes.
struct PathCase {
    const char* windows;
    const char* host;  // below the machine root; nullptr: names nothing
};

// Drive letters of either case map to "drives/" plus the lower-case letter, repeated separators
// collapse, "." and ".." steps are applied, trailing dots and spaces are trimmed ("a. ." gives
// "a") while a leading space stays. Names the machine already holds keep their stored case, so
// SYSTEM32 maps to System32. Relative, drive-relative, rooted-without-drive, UNC and "\\\\?\\"
// forms, non-letter drives, climbs above the drive, reserved characters and control characters
// name nothing.
const PathCase kCases[] = {
    {"C:\\", "drives/c"},
    {"c:/", "drives/c"},
    {"D:\\www\\a", "drives/d/www/a"},
    {"D:/www/a", "drives/d/www/a"},
    {"d:\\www/a\\", "drives/d/www/a"},
    {"D:\\\\www\\\\\\a", "drives/d/www/a"},
    {"D:\\www\\.\\b\\..\\a", "drives/d/www/a"},
    {"D:\\www\\a. .", "drives/d/www/a"},
    {"D:\\www\\...\\a", "drives/d/www/a"},
    {"D:\\www\\ a", "drives/d/www/ a"},
    {"c:\\windows\\SYSTEM32", "drives/c/WINDOWS/System32"},  // existing names keep their own case
    {"D:\\网站\\首页.htm", "drives/d/网站/首页.htm"},
    {"", nullptr},
    {"C:", nullptr},
    {"C:foo", nullptr},
    {"www\\a", nullptr},
    {"\\www\\a", nullptr},
    {"\\\\server\\share\\a", nullptr},
    {"\\\\?\\C:\\a", nullptr},
    {"1:\\a", nullptr},
    {"D:\\..", nullptr},
    {"D:\\www\\..\\..\\a", nullptr},
    {"D:\\a:b", nullptr},
    {"D:\\a*b", nullptr},
    {"D:\\a?b", nullptr},
    {"D:\\a\"b", nullptr},
    {"D:\\a<b>", nullptr},
    {"D:\\a|b", nullptr},
    {"D:\\a\tb", nullptr},
    {"D:\\a\nb", nullptr},
};

class PathRules : public testing::TempMachine {};

TEST_F(PathRules, MapsWindowsPathsOntoTheMachine) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.windows);
        const auto host = host_path(*machine, c.windows);
        // A path that names nothing must also make both existence queries false rather than throw
        // or match something else.
        if (!c.host) {
            EXPECT_FALSE(host.has_value());
            EXPECT_FALSE(folder_exists(*machine, c.windows));
            EXPECT_FALSE(file_exists(*machine, c.windows));
            continue;
        }
        ASSERT_TRUE(host.has_value());
        // lexically_relative strips the root, and generic_string gives the forward-slash form the
        // table uses.
        EXPECT_EQ(host->lexically_relative(machine->root()).generic_string(), c.host);
    }
}

TEST_F(PathRules, FileOperationsMatchNamesWithoutRegardToCase) {
    stdfs::create_directories(win("D:\\") / "Web" / "Site");
    { std::ofstream(win("D:\\Web\\Site") / "Index.HTM") << "x"; }
    EXPECT_TRUE(folder_exists(*machine, "d:\\WEB\\site"));
    EXPECT_TRUE(file_exists(*machine, "D:/web/SITE/index.htm"));
    EXPECT_EQ(read_file(*machine, "d:\\web\\site\\INDEX.htm"), "x");
    // A name found in another case must still be of the right kind: a folder is no file, and a
    // file is no folder.
    EXPECT_FALSE(file_exists(*machine, "D:\\web\\site"));
    EXPECT_FALSE(folder_exists(*machine, "D:\\web\\site\\index.htm"));
}

// Every unparsable path, through each of the four operations, must throw exactly path_not_found; a
// success or any other number fails.
TEST_F(PathRules, BadPathsFailCleanly) {
    for (const char* path : {"", "C:", "relative\\x", "\\\\server\\share\\x", "D:\\a:b"}) {
        SCOPED_TRACE(path);
        // The unary plus turns each captureless lambda into a plain function pointer, so the
        // braced list has a single element type to iterate over.
        for (auto op : {+[](machine::Machine& m, const char* p) { read_file(m, p); },
                        +[](machine::Machine& m, const char* p) { replace_file(m, p, "x"); },
                        +[](machine::Machine& m, const char* p) { create_folder(m, p); },
                        +[](machine::Machine& m, const char* p) { delete_file(m, p); }}) {
            try {
                op(*machine, path);
                ADD_FAILURE() << "no error";
            } catch (const base::Error& e) {
                EXPECT_EQ(e.number(), base::errors::path_not_found);
            }
        }
    }
}

}  // namespace
}  // namespace vestra::platform::fs
