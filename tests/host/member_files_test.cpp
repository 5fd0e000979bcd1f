#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/bodies.h"
#include "host/member_files.h"
#include "support/child.h"

namespace vestra::host {
namespace {

TEST(MemberFiles, MembersMdListsTheRegisteredBodies) {
    std::ifstream in(VESTRA_TESTS_DIR "/../docs/MEMBERS.md", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), members_markdown())
        << "docs/MEMBERS.md differs from the registered bodies; regenerate it with\n"
           "  build/bin/vestractl --members-md > docs/MEMBERS.md";
}

// vestractl answers from a table the build made; it must say what the bodies say.
TEST(MemberFiles, VestractlListsWhatTheBodiesRegister) {
    const testing::Finished listed = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--members-md"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, members_markdown());
}

TEST(MemberFiles, EveryBodyRecordsItsFileFromTheTopOfTheTree) {
    for (const frame::Body& body : frame::registered_bodies()) {
        EXPECT_TRUE(body.file.starts_with("src/") && body.file.ends_with(".cpp")) << body.name << ": " << body.file;
        std::ifstream source(std::string(VESTRA_TESTS_DIR "/../") + std::string(body.file));
        EXPECT_TRUE(source) << body.name << ": " << body.file;
    }
}

TEST(MemberFiles, TreePathDoesNotDependOnWhereTheTreeIs) {
    using frame::detail::tree_path;
    EXPECT_EQ(tree_path("/home/a/src/vestra/src/web/x.cpp"), "src/web/x.cpp");
    EXPECT_EQ(tree_path("../src/web/x.cpp"), "src/web/x.cpp");
    EXPECT_EQ(tree_path("src/web/x.cpp"), "src/web/x.cpp");
    EXPECT_EQ(tree_path("x.cpp"), "x.cpp");
}

TEST(MemberFiles, VestractlWherePrintsTheFileOfAMember) {
    const struct {
        const char* member;
        int status;
        const char* out;
    } cases[] = {
        {"createsite", 0, "src/web/sites/provisioning/createsite.cpp\n"},
        {"CREATESITE", 0, "src/web/sites/provisioning/createsite.cpp\n"},
        {"nosuchmember", 1, ""},
    };
    for (const auto& c : cases) {
        const testing::Finished where = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--where", c.member});
        EXPECT_EQ(where.status, c.status) << c.member << where.err;
        EXPECT_EQ(where.out, c.out) << c.member;
    }
}

}  // namespace
}  // namespace vestra::host
