// Reading the host's own files (the component folder): what is no file, what is
// too large, and the runtime's numbers for what cannot be read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/fs/host_file.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;

// put replaces the file on each call; the stream is a temporary, so the bytes are flushed and the
// file closed before put returns.
class HostFile : public testing::TempMachine {
protected:
    static void put(const stdfs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
};

// A file exactly at its limit is read (16 bytes against 16), and one byte over is refused with 75
// and a description naming the limit: 17 bytes against 16 gives "larger than 16 bytes". An empty
// file with limit 0 still comes back as a value, not nullopt.
TEST_F(HostFile, ReadsUpToItsLimitAndRefusesMoreUnread) {
    const stdfs::path file = component / "a.ini";
    const struct {
        size_t size;
        uint64_t limit;
        bool read;
    } cases[] = {{0, 0, true}, {16, 16, true}, {17, 16, false}, {100000, 65536, false}, {100000, 100000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        put(file, std::string(c.size, 'x'));
        // A return where c.read is false fails in the try, and a throw where it is true fails in
        // the catch, so both directions are checked.
        try {
            const auto bytes = read_host_file(file, c.limit);
            EXPECT_TRUE(c.read);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(bytes->size(), c.size);
        } catch (const base::Error& e) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(e.number(), 75);
            EXPECT_EQ(e.description(), "Path/File access error (larger than " + std::to_string(c.limit) + " bytes)");
        }
    }
}

// A missing name, a folder and a name below a plain file all count as no file; the self-pointing
// link fails with 75. Comparing c.error to 0 is true only for "plain", since nullopt and 75 both
// differ from 0.
TEST_F(HostFile, NoFileIsNulloptAndFailuresCarryTheRuntimesNumbersWithoutTheHostPath) {
    put(component / "plain", "x");
    stdfs::create_directory(component / "folder");
    // The link's target is its own relative name, so opening it can never resolve.
    stdfs::create_symlink("loop", component / "loop");
    const struct {
        const char* name;
        std::optional<int32_t> error;  // nullopt: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"folder", std::nullopt},
        {"plain/below", std::nullopt},
        {"loop", 75},
        {"plain", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto bytes = read_host_file(component / c.name);
            EXPECT_EQ(bytes.has_value(), c.error == 0);
        } catch (const base::Error& e) {
            // A failure message must not contain the host folder of the component, whatever the
            // error.
            EXPECT_EQ(e.number(), c.error);
            EXPECT_EQ(e.description().find(component.string()), std::string::npos) << e.description();
        }
    }
}

// Root reads everything: the child drops to an unprivileged user first.
TEST_F(HostFile, AFileTheCallerMayNotReadIsPermissionDenied) {
    const stdfs::path file = component / "locked.ini";
    put(file, "secret");
    // Mode 0 clears every permission bit, so only a privileged process could still open the file.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The drop happens in a death-test child because it cannot be undone; setgid must come before
    // setuid, which would take away the right to change groups. Exit 1 means the drop failed, 2
    // means the read succeeded, 3 means a wrong error; only 0 passes.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(1);
            try {
                read_host_file(file);
                std::_Exit(2);
            } catch (const base::Error& e) {
                std::_Exit(e.number() == 70 && e.description() == "Permission denied" ? 0 : 3);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vestra::platform::fs
