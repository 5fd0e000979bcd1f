/*
 * Checks ftpcreat and ftpdel, which add and remove virtual folders under the ROOT node of an FTP
 * site in the machine's metabase. The fixture binds FTP site 1's ROOT directly, so each assertion
 * reads the metabase rather than a member's answer. Both members answer "1" on success and "0" on
 * each failure case below, and those failures must leave the root's children and existing folders
 * as they were.
 */
#include <gtest/gtest.h>

#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::accounts::windows {
namespace {

using base::Variant;
using testing::text_of;
namespace metabase = platform::metabase;

class FtpFolder : public testing::TempMachine {
protected:
    metabase::Node folder(const std::string& name) {
        // Binds FTP site 1's ROOT and fetches the IIsFtpVirtualDir child with the given name.
        return metabase::bind(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT").get_object("IIsFtpVirtualDir", name);
    }
    size_t root_children() { return metabase::bind(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT").children().size(); }
};

TEST_F(FtpFolder, CreatedUnderTheFtpRootWithPathAndAccess) {
    // The site id may be an int16 as well as text, and the answer is the int16 1.
    EXPECT_EQ(call("ftpcreat", {Variant(int16_t{1}), Variant("site1"), Variant("D:\\www")}).value, Variant(int16_t{1}));
    auto node = folder("site1");
    // The folder's Path is the base path, a backslash, and the folder name.
    EXPECT_EQ(node.get("Path").text(), "D:\\www\\site1");
    EXPECT_TRUE(node.get("AccessRead").boolean());
    EXPECT_TRUE(node.get("AccessWrite").boolean());
    // Nothing is trimmed from the base path.
    EXPECT_EQ(text_of(call("ftpcreat", {Variant("1"), Variant("site2"), Variant("D:\\www\\")})), "1");
    // A base ending in "\" gives a doubled backslash.
    EXPECT_EQ(folder("site2").get("Path").text(), "D:\\www\\\\site2");

    EXPECT_EQ(text_of(call("ftpdel", {Variant("1"), Variant("SITE1")})), "1");
    // "SITE1" removed site1 without regard to case, leaving only site2.
    EXPECT_EQ(root_children(), 1u);
}

TEST_F(FtpFolder, FailuresWriteNothing) {
    // site1 exists before the failure cases run.
    call("ftpcreat", {Variant("1"), Variant("site1"), Variant("D:\\www")});
    const struct {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"ftpcreat", {Variant("1"), Variant("site1"), Variant("D:\\other")}},  // exists
        {"ftpcreat", {Variant("9"), Variant("site3"), Variant("D:\\www")}},    // no such FTP site
        {"ftpcreat", {Variant("1/ROOT"), Variant("site3"), Variant("D:\\www")}},
        {"ftpcreat", {Variant(""), Variant("site3"), Variant("D:\\www")}},
        {"ftpcreat", {Variant("1"), Variant("a/b"), Variant("D:\\www")}},
        {"ftpcreat", {Variant("1"), Variant(".."), Variant("D:\\www")}},
        {"ftpdel", {Variant("1"), Variant("missing")}},
        {"ftpdel", {Variant("9"), Variant("site1")}},
        {"ftpdel", {Variant("1/ROOT"), Variant("site1")}},
        {"ftpdel", {Variant("1"), Variant("site1/..")}},
    };
    // Covers an existing name, an unknown site, a site id with a path part or left empty, and
    // names that hold "/" or "..".
    for (const auto& c : cases)
        EXPECT_EQ(text_of(call(c.member, c.args)), "0") << c.member << " " << base::to_text(c.args[1]);
    // Nothing was added or removed, and site1 keeps its original Path.
    EXPECT_EQ(root_children(), 1u);
    EXPECT_EQ(folder("site1").get("Path").text(), "D:\\www\\site1");
}

}  // namespace
}  // namespace vestra::accounts::windows
