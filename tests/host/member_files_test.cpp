/*
 * Keeps the generated member reference, the vestractl tool and the registered bodies in step.
 * members_markdown builds the reference in process, and both docs/MEMBERS.md and vestractl's
 * output must match it byte for byte. vestractl's --where and --help answers are checked against
 * the member table, result codes, parameter meanings and frame arguments. The tool runs as a child
 * process through run_tool, whose Finished result holds the exit status and both output streams.
 * help_line extracts one labelled line from help output so each parameter's text can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "frame/bodies.h"
#include "frame/result_codes.h"
#include "host/member_files.h"
#include "host/member_table.h"
#include "host/parameter_meanings.h"
#include "support/child.h"

namespace vestra::host {
namespace {

TEST(MemberFiles, MembersMdListsTheRegisteredBodies) {
    // Binary mode keeps line endings as written, so the comparison is byte for byte.
    std::ifstream in(VESTRA_TESTS_DIR "/../docs/MEMBERS.md", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), members_markdown())
        << "docs/MEMBERS.md differs from the registered bodies; regenerate it with\n"
           "  build/bin/vestractl --members-md > docs/MEMBERS.md";
}

// vestractl answers from a table the build made; it must say what the bodies say.
TEST(MemberFiles, VestractlListsWhatTheBodiesRegister) {
    // Runs the built binary, so a stale build table shows up as a difference from the in-process
    // markdown.
    const testing::Finished listed = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--members-md"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, members_markdown());
}

TEST(MemberFiles, EveryBodyRecordsItsFileFromTheTopOfTheTree) {
    for (const frame::Body& body : frame::registered_bodies()) {
        // Paths must be relative to the tree root, such as src/web/sites/state.cpp, and name a
        // .cpp file.
        EXPECT_TRUE(body.file.starts_with("src/") && body.file.ends_with(".cpp")) << body.name << ": " << body.file;
        // Opening the file from the tree root proves the recorded path exists.
        std::ifstream source(std::string(VESTRA_TESTS_DIR "/../") + std::string(body.file));
        EXPECT_TRUE(source) << body.name << ": " << body.file;
    }
}

TEST(MemberFiles, TreePathDoesNotDependOnWhereTheTreeIs) {
    using frame::detail::tree_path;
    // Of the two src components the last one is kept, so the result is src/web/x.cpp rather than
    // src/vestra/src/web/x.cpp.
    EXPECT_EQ(tree_path("/home/a/src/vestra/src/web/x.cpp"), "src/web/x.cpp");
    EXPECT_EQ(tree_path("../src/web/x.cpp"), "src/web/x.cpp");
    EXPECT_EQ(tree_path("src/web/x.cpp"), "src/web/x.cpp");
    // With no src component the path comes back unchanged.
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
        // Lookup ignores case, as CREATESITE shows. An unknown name exits with 1 and prints
        // nothing to standard output.
        const testing::Finished where = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--where", c.member});
        EXPECT_EQ(where.status, c.status) << c.member << where.err;
        EXPECT_EQ(where.out, c.out) << c.member;
    }
}

// Codes are listed under the member's exact name and are six-digit negatives;
// the reference shows them with their meanings.
TEST(MemberFiles, ResultCodesBelongToMembersAndAreShown) {
    for (const std::string_view name : frame::members_with_results()) {
        // The comparison is exact, so codes listed under a differently cased name fail here.
        bool exact = false;
        for (const Member& member : host_member_table()) exact = exact || member.name == name;
        EXPECT_TRUE(exact) << name << " lists codes but is no member";
        for (const frame::ResultCode& code : frame::member_results(name)) {
            // Six-digit negatives lie between -999999 and -100000 inclusive.
            EXPECT_TRUE(code.value <= -100000 && code.value >= -999999) << name << " " << code.value;
            EXPECT_FALSE(code.meaning.empty()) << name << " " << code.value;
        }
    }
    // results_text writes each code, a space and its meaning, joined by the given separator in
    // listed order.
    EXPECT_EQ(results_text("seterr", "|"),
              "-601235 an argument is refused: a name, path, address or port it may not hold, or a protected account or one another site runs as|"
              "-601100 the site is missing or the settings node could not be made");
    const std::string doc = members_markdown();
    // A member row in the markdown table holds the name, build, whether it is framed, the
    // parameters, and then its codes with meanings separated by semicolons.
    EXPECT_NE(doc.find("| filearar | both | yes | ifid, rarfilename, Filepath, filesize | -325100 winrar\\WinRAR.exe is "
                       "missing from the component folder; -311211 "),
              std::string::npos);
    // Codes also appear as list items of the form "- code meaning".
    EXPECT_NE(doc.find("- -191085 the master's address is not the one the access file allows\n"), std::string::npos);
}

TEST(MemberFiles, VestractlHelpShowsHowEachBuildCallsAMember) {
    const struct {
        const char* member;
        std::vector<std::string> lines;  // each found in the help
        const char* absent;
    } cases[] = {
        {"CreateSite",
         {"createsite: an operation (runs the frame first)\n",
          "  vestractl vestra_m.host createsite ifid ftpid ftpuser password idip webport domain hostdomain doc iisnum "
          "maxnum spacenum path iissapp cpubfb cputime cpucs log servuftpnum servupath csnum numid sdomain usergroup "
          "quota webpage [bkwebip bkpass webfiletype bkport]\n",
          "  vestractl vestra_c.host createsite ifid ftpid ftpuser password idip webport domain hostdomain doc iisnum "
          "maxnum spacenum path iissapp cpubfb cputime cpucs log servuftpnum servupath csnum numid sdomain usergroup "
          "quota webpage [serverip serverpass]\n",
          "body: src/web/sites/provisioning/createsite.cpp\n"},
         "helper"},
        {"hostval",
         {"hostval: a helper (no frame)\n", "  vestractl vestra_m.host hostval bkwebip webfiletype bkport\n",
          "  vestractl vestra_c.host hostval\n"},
         "[serverip"},
        {"pingurl", {"  vestractl vestra_m.host pingurl url\n"}, "vestra_c.host"},
        {"testconn", {"  vestractl vestra_c.host testconn [serverip serverpass]\n"}, "helper"},
        {"IISSTATE",
         {"result codes:\n  -700100 the site is missing\n  -700101 the site could not be started\n"
          "  -700102 the site could not be stopped\nbody: src/web/sites/state.cpp\n"},
         "helper"},
    };
    // Each expected piece must appear somewhere in the help, and the absent text must not. Framed
    // members never say helper, and hostval, having no frame, shows no bracketed frame arguments.
    for (const auto& c : cases) {
        const testing::Finished help = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--help", c.member});
        ASSERT_EQ(help.status, 0) << c.member << help.err;
        // Usage lines appear once per build the member exists in, with frame arguments bracketed
        // as optional. pingurl exists only in master, so it has no vestra_c.host line.
        for (const std::string& line : c.lines) EXPECT_NE(help.out.find(line), std::string::npos) << line << help.out;
        EXPECT_EQ(help.out.find(c.absent), std::string::npos) << help.out;
    }
    // An unknown member exits with 1 and prints nothing.
    const testing::Finished none = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--help", "nosuchmember"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
}


// The text after "  NAME" and its padding on the help's line for NAME, or
// nullopt when no line names it.
std::optional<std::string> help_line(const std::string& help, std::string_view name) {
    // The leading newline keeps the first help line from matching. The trailing space stops a name
    // from matching a longer name that starts with it.
    const std::string start = "\n  " + std::string(name) + " ";
    const size_t at = help.find(start);
    if (at == std::string::npos) return std::nullopt;
    // Padding of any width is skipped: for a line "  ifid    the site id" the result is "the site
    // id".
    const size_t text = help.find_first_not_of(' ', at + start.size());
    // If the last line has no newline, find returns npos and substr takes the rest of the text.
    return help.substr(text, help.find('\n', text) - text);
}

// Every parameter of every member, and each operation's frame arguments, on
// a line of its own with what it is.
TEST(MemberFiles, VestractlHelpGivesEachParameterItsMeaning) {
    std::set<std::string_view> asked;
    for (const Member& member : host_member_table()) {
        if (!asked.insert(member.name).second) continue;  // hostval: both forms in one help
        const testing::Finished help = testing::run_tool({VESTRA_BIN_DIR "/vestractl", "--help", std::string(member.name)});
        ASSERT_EQ(help.status, 0) << member.name << help.err;
        // Every row with this name is checked, so both forms of a member must be covered by the
        // one help.
        for (const Member& form : host_member_table()) {
            if (form.name != member.name) continue;
            // A parameter missing from the help gives nullopt, which never equals the expected
            // text.
            for (const std::string_view param : form.params)
                EXPECT_EQ(help_line(help.out, param), plain_text(parameter_meaning(form.name, param)))
                    << member.name << " " << param << "\n" << help.out;
        }
        // A parameters section appears exactly when the first row found for this name has
        // parameters, and a frame arguments section exactly when that row is framed.
        EXPECT_EQ(help.out.find("parameters:\n") != std::string::npos, !member.params.empty()) << help.out;
        EXPECT_EQ(help.out.find("frame arguments:\n") != std::string::npos, member.framed == Framed::yes) << help.out;
        if (member.framed == Framed::no) continue;
        for (const FrameArgument& argument : frame_arguments()) {
            // Each frame argument is labelled with its build; any argument not marked master is
            // labelled vestra_c.
            const std::string label =
                std::string(argument.name) + (argument.build == Only::master ? " (vestra_m)" : " (vestra_c)");
            EXPECT_EQ(help_line(help.out, label), plain_text(argument.text)) << member.name << " " << label;
        }
    }
}

}  // namespace
}  // namespace vestra::host
