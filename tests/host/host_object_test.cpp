/*
 * Exercises the host object's member table and its invoke path. Bodies registered in frame must
 * match members by name and widest parameter count, and the master and controlled builds expose
 * different member lists. The MD5 members keep digest state inside the host between separate
 * calls. Tests built on TempMachine call members through call or host->invoke and read results as
 * text with text_of; invoke with a vector lets a member write back into the argument slots. File
 * members resolve machine paths through the machine's file layer, so links, folders and injected
 * read faults all give empty text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/member_table.h"
#include "platform/machine/fault_rules.h"
#include "frame/bodies.h"
#include "support/temp_machine.h"

namespace vestra::host {
namespace {
using base::Variant;
using frame::Build;

TEST(HostBodies, EveryBodyMatchesItsMemberByNameAndParameters) {
    // A name may appear in several rows of the table, one per build form, so every row is scanned
    // and the largest parameter count is kept.
    for (const auto& body : frame::registered_bodies()) {
        size_t widest = 0;
        bool found = false;
        for (const Member& member : host_member_table())
            if (member.name == body.name) {
                found = true;
                widest = std::max(widest, member.params.size());
            }
        EXPECT_TRUE(found) << body.name << " is no member of host";
        // A member whose forms differ by build has one body with the wider form.
        EXPECT_EQ(body.arity, widest) << body.name;
    }
}

TEST(HostMembers, BuildsDifferOnlyWhereTheyShould) {
    // host_members gives each build's list as com::MemberInfo entries carrying a name and
    // max_args.
    const auto& m = host_members(Build::master);
    const auto& c = host_members(Build::controlled);
    EXPECT_EQ(m.front().name, "ComputerName");
    EXPECT_EQ(m.back().name, "OpenURL");
    // Exact, case-sensitive lookup that returns null when the name is absent. The names checked
    // here are lowercase as stored.
    auto find = [](const std::vector<com::MemberInfo>& list, std::string_view name) {
        for (const auto& i : list)
            if (i.name == name) return &i;
        return static_cast<const com::MemberInfo*>(nullptr);
    };
    EXPECT_TRUE(find(m, "pingurl"));
    EXPECT_FALSE(find(c, "pingurl"));
    // max_args counts own parameters plus frame arguments: 26 own, then 4 more in master but 2 in
    // controlled.
    EXPECT_EQ(find(m, "createsite")->max_args, 26u + 4);
    EXPECT_EQ(find(c, "createsite")->max_args, 26u + 2);
    // hostval takes three parameters in master and none in controlled.
    EXPECT_EQ(find(m, "hostval")->max_args, 3u);
    EXPECT_EQ(find(c, "hostval")->max_args, 0u);
}

// TempMachine supplies call, host, machine, win and make_host, which the tests below use.
class HostMd5 : public testing::TempMachine {};

TEST_F(HostMd5, IncrementalStepsWorkOnTheObjectsArea) {
    EXPECT_TRUE(call("MD5Init", {}).ok());
    // RegisterB reads state word 1 right after init, the same signed value Md5::word(1) gives.
    EXPECT_EQ(testing::text_of(call("RegisterB", {})), "-271733879");
    base::Bytes bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    const base::Bytes first(bytes.begin(), bytes.begin() + 60), second(bytes.begin() + 60, bytes.end());
    // The length may be passed as text or as an int32. Together, 60 plus 140 cover all 200 bytes.
    EXPECT_TRUE(call("MD5Update", {Variant("60"), Variant(first)}).ok());
    EXPECT_TRUE(call("MD5Update", {Variant(int32_t{140}), Variant(second)}).ok());
    EXPECT_TRUE(call("MD5Final", {}).ok());
    // The digest after two updates must equal the one from a single 200-byte update, showing the
    // state survives between separate calls.
    const std::string incremental = testing::text_of(call("GetValues", {}));
    EXPECT_TRUE(call("MD5Init", {}).ok());
    EXPECT_TRUE(call("MD5Update", {Variant(int32_t{200}), Variant(bytes)}).ok());
    EXPECT_TRUE(call("MD5Final", {}).ok());
    EXPECT_EQ(testing::text_of(call("GetValues", {})), incremental);
}

TEST_F(HostMd5, UpdateChecksTheLengthBeforeTouchingTheArea) {
    call("MD5Init", {});
    // -1 is negative, 4 exceeds the three bytes supplied and x is not a number, so each call must
    // fail.
    for (const char* length : {"-1", "4", "x"}) {
        const auto r = call("MD5Update", {Variant(length), Variant(base::Bytes{1, 2, 3})});
        EXPECT_FALSE(r.ok()) << length;
    }
    call("MD5Final", {});
    // The final digest equals that of empty input, so none of the refused updates changed the
    // state.
    EXPECT_EQ(testing::text_of(call("GetValues", {})), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(HostMd5, LongLeftRotateWritesBack) {
    // -2147483647 is 0x80000001. Rotating by 33 acts as rotating by 1, which moves the top bit to
    // bit 0 and gives 3.
    std::vector<Variant> args{Variant(int32_t{-2147483647}), Variant("33")};
    const auto r = host->invoke("LongLeftRotate", args);
    EXPECT_EQ(r.value, Variant(int32_t{3}));
    // Both argument slots are overwritten: the value with the result, and the text 33 with the
    // reduced count as an int32.
    EXPECT_EQ(args[0], Variant(int32_t{3}));
    EXPECT_EQ(args[1], Variant(int32_t{1}));
    std::vector<Variant> negative{Variant(int32_t{5}), Variant(int32_t{-3})};
    // A negative count leaves both the value and the count unchanged.
    EXPECT_EQ(host->invoke("LongLeftRotate", negative).value, Variant(int32_t{5}));
    EXPECT_EQ(negative[1], Variant(int32_t{-3}));
}

TEST_F(HostMd5, FileDigestReadsMachinePaths) {
    // win maps a machine path to its place on the host disk.
    std::filesystem::create_directories(win("C:\\data"));
    std::ofstream(win("C:\\data") / "f.bin", std::ios::binary) << std::string(64, 'a');
    // The drive letter and folder case and the forward slashes all differ from how the file was
    // made, yet it is found, so machine paths resolve regardless of case and with either
    // separator.
    EXPECT_EQ(testing::text_of(call("Md5_File_Calc", {Variant("c:/DATA/F.bin")})), "014842D480B571495A4A0363793F7367");
    EXPECT_EQ(testing::text_of(call("Md5_File_Calc", {Variant("C:\\data\\none.bin")})), "");
    // A path with no drive gives empty text, just like a missing file.
    EXPECT_EQ(testing::text_of(call("Md5_File_Calc", {Variant("relative.bin")})), "");
    EXPECT_EQ(testing::text_of(call("Md5_String_Calc", {Variant("中文")})), "BCCE109775E8E1972E9F5FCDA3E12895");
}

TEST_F(HostMd5, FileDigestGoesThroughTheFileLayer) {
    std::filesystem::create_directories(win("C:\\data"));
    std::ofstream(win("C:\\data") / "f.bin", std::ios::binary) << std::string(64, 'a');
    std::filesystem::create_symlink(win("C:\\data") / "f.bin", win("C:\\data") / "link.bin");
    std::filesystem::create_directory_symlink(win("C:\\data"), win("C:\\via"));
    // A file link, a path through a folder link and a plain folder all give empty text.
    for (const char* path : {"C:\\data\\link.bin", "C:\\via\\f.bin", "C:\\data"})
        EXPECT_EQ(testing::text_of(call("Md5_File_Calc", {Variant(path)})), "") << path;
    // The fault rule makes reads of this one path fail, so a file that would otherwise hash gives
    // empty text; this shows the read goes through the machine store's file layer.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "read", "C:\\data\\f.bin", 70, "Permission denied"});
    EXPECT_EQ(testing::text_of(call("Md5_File_Calc", {Variant("C:\\data\\f.bin")})), "");
}

TEST_F(HostMd5, MembersWithoutBodyRaiseNotImplemented) {
    for (const Member& member : host_member_table()) {
        // host answers as the master build, so controlled-only members are skipped, as are members
        // that have a body.
        if (member.only == Only::controlled || frame::find_body(member.name)) continue;
        // Passing exactly as many arguments as parameters means a count error cannot hide the
        // not_implemented error.
        std::vector<Variant> args(member.params.size(), Variant(""));
        const auto r = host->invoke(member.name, args);
        ASSERT_FALSE(r.ok()) << member.name;
        EXPECT_EQ(r.error->number(), base::errors::not_implemented) << member.name;
    }
}

TEST_F(HostMd5, HostvalHasAFormPerBuild) {
    // A second host built as controlled; hostval there takes no arguments.
    auto controlled = make_host(Build::controlled);
    std::vector<Variant> none;
    const auto c = controlled->invoke("hostval", none);
    ASSERT_TRUE(c.ok()) << c.error->description();
    // Each form's text holds a marker of its own build, and both end in V2.00.
    EXPECT_NE(base::to_text(c.value).find("被控"), std::string::npos);
    EXPECT_TRUE(base::to_text(c.value).ends_with("V2.00"));
    const auto m = call("hostval", {Variant(""), Variant(""), Variant("")});
    ASSERT_TRUE(m.ok());
    EXPECT_NE(base::to_text(m.value).find("主控"), std::string::npos);
    EXPECT_TRUE(base::to_text(m.value).ends_with("V2.00"));
}

// A wrong argument count names the member, what it takes and the parameters, so a
// caller can mend the call without a manual: one member of each kind.
TEST_F(HostMd5, WrongArgumentCountNamesTheParameters) {
    // Each case fills args with the given number of "1" texts. The expected text lists the own
    // parameters, then that build's frame arguments, and switches to singular wording for one.
    auto controlled = make_host(Build::controlled);
    const struct {
        HostObject* object;
        const char* member;
        size_t given;
        std::string says;
    } cases[] = {
        {host.get(), "createsite", 3,
         "'createsite' takes 26 arguments (ifid, ftpid, ftpuser, password, idip, webport, domain, hostdomain, doc, "
         "iisnum, maxnum, spacenum, path, iissapp, cpubfb, cputime, cpucs, log, servuftpnum, servupath, csnum, numid, "
         "sdomain, usergroup, quota, webpage) and up to 4 frame arguments (bkwebip, bkpass, webfiletype, bkport); "
         "3 were given"},
        {controlled.get(), "iisstate", 5,
         "'iisstate' takes 2 arguments (ifid, state) and up to 2 frame arguments (serverip, serverpass); 5 were given"},
        {host.get(), "testconn", 5,
         "'testconn' takes no arguments of its own and up to 4 frame arguments (bkwebip, bkpass, webfiletype, bkport); "
         "5 were given"},
        {host.get(), "username", 0, "'username' takes 1 argument (ifid); 0 were given"},
        {host.get(), "MD5Update", 1, "'MD5Update' takes 2 arguments (InputLen, InputBuffer); 1 was given"},
        {host.get(), "RegisterA", 1, "'RegisterA' takes 0 arguments; 1 was given"},
    };
    for (const auto& c : cases) {
        std::vector<Variant> args(c.given, Variant("1"));
        const auto r = c.object->invoke(c.member, args);
        ASSERT_FALSE(r.ok()) << c.member;
        EXPECT_EQ(r.error->number(), base::errors::bad_param_count) << c.member;
        // The description is a fixed prefix followed by the member's own explanation.
        EXPECT_EQ(r.error->description(), "Wrong number of arguments or invalid property assignment: " + c.says);
    }
}

}  // namespace
}  // namespace vestra::host
