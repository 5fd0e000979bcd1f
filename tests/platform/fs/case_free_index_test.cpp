// Finding a name without regard to case in folders read each time and in folders
// read often (indexed and kept true by change notices), while other processes
// create, rename and delete entries.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <optional>
#include <string>

#include "platform/fs/case_free_index.h"
#include "platform/fs/fd.h"
#include "platform/fs/folder_watches.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {
namespace {
namespace stdfs = std::filesystem;

class CaseFreeIndex : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (stdfs::temp_directory_path() / "cfindexXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { stdfs::remove_all(dir); }

    // A folder holding `fillers` entries besides the named ones.
    stdfs::path folder(const std::string& name, size_t fillers) {
        const stdfs::path f = dir / name;
        stdfs::create_directory(f);
        for (size_t i = 0; i < fillers; ++i) std::ofstream(f / ("filler" + std::to_string(i)));
        return f;
    }

    // The look-up as the layer makes it: the exact name first.
    static std::optional<std::string> look_up(const stdfs::path& folder, const std::string& name) {
        return find_entry(folder, name);
    }

    // Reads the folder in full until this process has read enough of it to index it.
    static void read_until_indexed(const stdfs::path& folder) {
        const auto entries = static_cast<size_t>(std::distance(stdfs::directory_iterator(folder), {}));
        for (size_t read = 0; read < case_free_indexed_after_entries; read += entries)
            ASSERT_EQ(look_up(folder, "no such entry"), std::nullopt);
    }

    stdfs::path dir;
};

TEST_F(CaseFreeIndex, FindsTheFirstEntryInByteOrderReadOrIndexed) {
    for (const size_t fillers : {size_t{3}, size_t{2000}}) {
        const stdfs::path f = folder("f" + std::to_string(fillers), fillers);
        for (const char* name : {"Alpha", "ALPHA", "beta", "Straße"}) stdfs::create_directory(f / name);
        struct Case {
            std::string asked;
            std::optional<std::string> found;
        };
        const Case cases[] = {
            {"alpha", "ALPHA"}, {"Alpha", "Alpha"},   {"BETA", "beta"},    {"gamma", std::nullopt},
            {"STRAßE", "Straße"}, {"STRASSE", std::nullopt}, {"bet", std::nullopt}, {"betaa", std::nullopt},
        };
        for (const bool indexed : {false, true}) {
            if (indexed) read_until_indexed(f);
            ASSERT_EQ(watches_on(f), indexed ? 1 : 0);
            for (const Case& c : cases) EXPECT_EQ(look_up(f, c.asked), c.found) << fillers << " " << c.asked;
        }
    }
}

// Another process changes the folder one step at a time; every look-up made after
// a step has ended sees it.
TEST_F(CaseFreeIndex, SeesEveryChangeAnotherProcessHasMade) {
    const stdfs::path f = folder("big", 2000);
    read_until_indexed(f);
    int ask[2], done[2];
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Commands: 'c' create NEWi, 'r' rename NEWi to Movedi, 'd' delete Movedi, 'q'
        // or the parent gone: quit.
        ::close(ask[1]);
        ::close(done[0]);
        char op;
        int i = 0;
        while (::read(ask[0], &op, 1) == 1 && op != 'q') {
            const std::string n = std::to_string(i);
            bool ok = true;
            if (op == 'c') ok = ::mkdir((f / ("NEW" + n)).c_str(), 0755) == 0;
            if (op == 'r') ok = ::rename((f / ("NEW" + n)).c_str(), (f / ("Moved" + n)).c_str()) == 0;
            if (op == 'd') ok = ::rmdir((f / ("Moved" + n)).c_str()) == 0, ++i;
            if (::write(done[1], ok ? "1" : "0", 1) != 1) ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(ask[0]);
    ::close(done[1]);
    // Ends the child however the test ends: it quits when its pipe closes.
    struct Reaper {
        int ask, done;
        pid_t child;
        ~Reaper() {
            ::close(ask);
            ::close(done);
            ::waitpid(child, nullptr, 0);
        }
    } reaper{ask[1], done[0], child};
    const auto step = [&](char op) {
        char ok = 0;
        ASSERT_EQ(::write(ask[1], &op, 1), 1);
        ASSERT_EQ(::read(done[0], &ok, 1), 1);
        ASSERT_EQ(ok, '1') << op;
    };
    // Many rounds, fast: changes within one tick of the clock must show too.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(look_up(f, "new" + n), std::nullopt);
        step('c');
        ASSERT_EQ(look_up(f, "new" + n), "NEW" + n);
        step('r');
        ASSERT_EQ(look_up(f, "new" + n), std::nullopt);
        ASSERT_EQ(look_up(f, "MOVED" + n), "Moved" + n);
        step('d');
        ASSERT_EQ(look_up(f, "moved" + n), std::nullopt);
    }
}

// A forked child shares its parent's queue of notices: it must read none of them.
TEST_F(CaseFreeIndex, AForkedChildLeavesItsParentsNoticesAlone) {
    const stdfs::path f = folder("big", 2000);
    read_until_indexed(f);
    ASSERT_EQ(watches_on(f), 1);
    ASSERT_EQ(look_up(f, "fresh"), std::nullopt);
    stdfs::create_directory(f / "Fresh");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = look_up(f, "FRESH") == std::optional<std::string>("Fresh") &&
                        ::mkdir((f / "Second").c_str(), 0755) == 0 &&
                        look_up(f, "second") == std::optional<std::string>("Second");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(look_up(f, "fresh"), "Fresh");
    EXPECT_EQ(look_up(f, "SECOND"), "Second");
}

// A folder removed and made again under the same path is another folder.
TEST_F(CaseFreeIndex, AFolderMadeAgainIsReadAgain) {
    stdfs::path f = folder("big", 2000);
    stdfs::create_directory(f / "Old");
    read_until_indexed(f);
    ASSERT_EQ(look_up(f, "old"), "Old");
    stdfs::remove_all(f);
    f = folder("big", 2000);
    stdfs::create_directory(f / "New");
    EXPECT_EQ(look_up(f, "old"), std::nullopt);
    EXPECT_EQ(look_up(f, "new"), "New");
}

}  // namespace
}  // namespace vestra::platform::fs::detail
