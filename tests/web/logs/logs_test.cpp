/*
 * Tests logyn and dellogfile on a temporary machine holding site 5, whose anonymous user name
 * site1 gives the folder that its log files live under. logyn writes the LogType of a site named
 * by number, and each step checks both its answer and the stored LogType afterwards. dellogfile
 * joins the root, the user name, "logfiles" and "W3SVC" plus the site number, so site 5 under
 * "C:\www" maps to C:\www\site1\logfiles\W3SVC5, and only files directly inside that folder are
 * removed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::web::logs {
namespace {

using base::Variant;
using testing::text_of;
namespace metabase = platform::metabase;
namespace stdfs = std::filesystem;

class Logs : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "5");
        site.put("AnonymousUserName", "site1");
        site.set_info();
    }
    int32_t log_type() {
        return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/5").get("LogType").number();
    }
    void write(const stdfs::path& file) {
        stdfs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
};

// Values 0 and 1 are stored, and 2 is ignored but still answers 1. A number that names no site, a
// path or an empty text answers 0 and leaves LogType as it was.
TEST_F(Logs, LogynSwitchesLoggingOfAnExistingSite) {
    const struct {
        Variant ifid, log;
        const char* result;
        int32_t log_type;
    } steps[] = {
        {Variant(int16_t{5}), Variant(int16_t{0}), "1", 0},
        {Variant("5"), Variant("2"), "1", 0},  // changes nothing
        {Variant("5"), Variant("1"), "1", 1},
        {Variant("99"), Variant(int16_t{0}), "0", 1},
        {Variant("5/ROOT"), Variant(int16_t{0}), "0", 1},
        {Variant(""), Variant(int16_t{0}), "0", 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(text_of(call("logyn", {s.ifid, s.log})), s.result) << base::to_text(s.ifid) << " " << base::to_text(s.log);
        EXPECT_EQ(log_type(), s.log_type) << base::to_text(s.ifid) << " " << base::to_text(s.log);
    }
}

TEST_F(Logs, LogynRaisesAFailingPutOrSave) {
    for (const char* operation : {"Put", "SetInfo"}) {
        platform::machine::clear_fault_rules(machine->store());
        // Makes every metabase Put or SetInfo fail with 4321.
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, "*", 4321, "metabase refused"});
        const auto result = call("logyn", {Variant("5"), Variant("0")});
        // The failure comes back as the call's error carrying that number, not as a result text,
        // and LogType keeps the 1 it read before.
        ASSERT_FALSE(result.ok()) << operation;
        EXPECT_EQ(result.error->number(), 4321) << operation;
        platform::machine::clear_fault_rules(machine->store());
        EXPECT_EQ(log_type(), 1) << operation;
    }
}

TEST_F(Logs, DellogfileEmptiesOnlyTheLogFolderItself) {
    const stdfs::path logs = win("C:\\www\\site1\\logfiles\\W3SVC5");
    write(logs / "ex240101.log");
    write(logs / "ex240102.log");
    write(logs / "old" / "ex230101.log");
    write(win("C:\\www\\site1\\logfiles\\keep.log"));
    EXPECT_EQ(text_of(call("dellogfile", {Variant("5"), Variant("C:\\www")})), "1");
    EXPECT_FALSE(stdfs::exists(logs / "ex240101.log"));
    EXPECT_FALSE(stdfs::exists(logs / "ex240102.log"));
    EXPECT_TRUE(stdfs::exists(logs / "old" / "ex230101.log"));
    EXPECT_TRUE(stdfs::exists(win("C:\\www\\site1\\logfiles\\keep.log")));

    // A missing site, a missing folder and a site number that is no number: 1,
    // and nothing outside a log folder is touched.
    write(logs / "ex240103.log");
    // A site that does not exist is given "0" in place of the user name, so its log folder is
    // C:\www\0\logfiles\W3SVC99, and that folder is emptied.
    write(win("C:\\www\\0\\logfiles\\W3SVC99\\ex.log"));
    EXPECT_EQ(text_of(call("dellogfile", {Variant("99"), Variant("C:\\www")})), "1");
    EXPECT_FALSE(stdfs::exists(win("C:\\www\\0\\logfiles\\W3SVC99\\ex.log")));
    EXPECT_EQ(text_of(call("dellogfile", {Variant("5"), Variant("C:\\none")})), "1");
    // Joined unchecked, this number would name C:\www\0 itself.
    write(win("C:\\www\\0\\victim.txt"));
    // A site text that is not a plain number empties nothing and still answers 1.
    EXPECT_EQ(text_of(call("dellogfile", {Variant("5\\..\\.."), Variant("C:\\www")})), "1");
    EXPECT_TRUE(stdfs::exists(win("C:\\www\\0\\victim.txt")));
    EXPECT_TRUE(stdfs::exists(logs / "ex240103.log"));
    EXPECT_TRUE(stdfs::exists(win("C:\\www\\site1\\logfiles\\keep.log")));
}

}  // namespace
}  // namespace vestra::web::logs
