/*
 * Checks the parameter-meaning tables against the host member table. Every parameter of every
 * member must get a line, every declared own or shared line must be reachable, and a member's own
 * line must beat the shared line for the same parameter. Frame arguments must split into master
 * and controlled builds, and the text from members_markdown() must carry each line. has_param and
 * has_own_line read host_member_table() and own_meanings() to decide whether a shared line can
 * ever be reached. expect_renders_as_written is the common check that a line comes out in Markdown
 * exactly as written.
 */
#include "host/parameter_meanings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/member_files.h"
#include "host/member_table.h"

namespace vestra::host {
namespace {

// Plain string_view equality, so the match is exact and case-sensitive.
bool has_param(const Member& member, std::string_view param) {
    return std::ranges::find(member.params, param) != member.params.end();
}

// True when some own meaning lists this member for this parameter, meaning the member reads that
// own line instead of the shared one.
bool has_own_line(std::string_view member, std::string_view param) {
    return std::ranges::any_of(own_meanings(), [&](const OwnMeaning& own) {
        return own.param == param && std::ranges::find(own.members, member) != own.members.end();
    });
}

// Outside backtick spans a line must not hold what Markdown would eat or turn
// into markup ("\" before punctuation, "<" as a tag, "*" as emphasis).
void expect_renders_as_written(std::string_view where, std::string_view line) {
    EXPECT_FALSE(line.empty()) << where;
    EXPECT_EQ(line.find('\n'), std::string_view::npos) << where << ": " << line;
    // An odd count of backticks leaves a code span open, so the rest of the line would render as
    // code.
    EXPECT_EQ(std::ranges::count(line, '`') % 2, 0) << where << ": " << line;
    // Characters inside a backtick span render literally, so only those outside are checked
    // against the barred set.
    bool in_code = false;
    for (const char c : line) {
        if (c == '`') {
            in_code = !in_code;
        } else if (!in_code) {
            // Square brackets are barred along with the characters named above, since a pair of
            // them can start a link.
            EXPECT_EQ(std::string_view("\\<>*[]").find(c), std::string_view::npos) << where << ": " << line;
        }
    }
}

// The where text is the member name and the parameter joined by a space, for example "iisstate
// ifid". An empty result from parameter_meaning fails the helper's first check.
TEST(ParameterMeanings, EveryParameterOfEveryMemberHasALine) {
    for (const Member& member : host_member_table())
        for (const std::string_view param : member.params)
            expect_renders_as_written(std::string(member.name) + " " + std::string(param),
                                      parameter_meaning(member.name, param));
}

// A line for a parameter no member has is a misspelt name or a parameter
// that has gone: its member would quietly fall back to the shared line.
TEST(ParameterMeanings, EveryDeclaredLineIsUsed) {
    // A second own line for the same member and parameter pair would make one of the two lines
    // unreachable, so duplicates are caught here.
    std::set<std::pair<std::string_view, std::string_view>> own_seen;
    for (const OwnMeaning& own : own_meanings()) {
        // An own meaning that lists no members applies to nobody.
        EXPECT_FALSE(own.members.empty()) << own.param;
        for (const std::string_view name : own.members) {
            EXPECT_TRUE(own_seen.emplace(name, own.param).second) << name << " " << own.param << " has two lines";
            // The listed member must exist in the table and really take this parameter, or the
            // line is never read.
            const bool found = std::ranges::any_of(host_member_table(), [&](const Member& member) {
                return member.name == name && has_param(member, own.param);
            });
            EXPECT_TRUE(found) << name << " has no parameter " << own.param;
        }
    }
    std::set<std::string_view> shared_seen;
    // Each shared parameter may have only one shared line.
    for (const SharedMeaning& shared : shared_meanings()) {
        EXPECT_TRUE(shared_seen.insert(shared.param).second) << shared.param << " has two shared lines";
        // A shared line counts as used only when some member takes the parameter and has no own
        // line for it. If every holder has its own line, the shared text is never reached.
        const bool used = std::ranges::any_of(host_member_table(), [&](const Member& member) {
            return has_param(member, shared.param) && !has_own_line(member.name, shared.param);
        });
        EXPECT_TRUE(used) << "no member uses the shared line of " << shared.param;
    }
}

TEST(ParameterMeanings, AMembersOwnLineWinsOverTheSharedOne) {
    // Each case names a fragment that the member's line must contain. For example, createsite and
    // iisstate both take ifid but must show different text.
    const struct {
        std::string_view member, param, holds;
    } cases[] = {
        {"iisstate", "ifid", "site number"},
        {"createsite", "ifid", "first free number"},
        {"createsite", "servuftpnum", "1 `servupath\\ServUdaemon.ini`"},
        {"setspace", "servuftpnum", "3 `servupath\\Accounts\\<sdomain>\\users`"},
        {"ksservu", "servpath", "ServUdaemon.ini"},
        {"kstwoservu", "servpath", "`servpath\\Users\\<sdomain>`"},
        {"geneedittwoservpass", "servpath", "`servpath\\Accounts\\<sdomain>\\users`"},
        {"iisstate", "state", "1 start, 0 stop"},
        {"asphpath", "state", "0 forbids"},
        {"stopsiteuser", "Snum", "1 disables"},
        {"mysqlcreate", "ftpuser", "not root"},
        {"creatmssql", "ftpuser", "not sa"},
    };
    for (const auto& c : cases)
        EXPECT_NE(parameter_meaning(c.member, c.param).find(c.holds), std::string_view::npos)
            << c.member << " " << c.param << ": " << parameter_meaning(c.member, c.param);
    // A parameter that no table knows gives an empty line, whatever the member.
    EXPECT_EQ(parameter_meaning("createsite", "nosuchparameter"), "");
    // An unknown member falls back to the shared ifid line, and the equality shows that iisstate
    // reads that same text.
    EXPECT_EQ(parameter_meaning("nosuchmember", "ifid"), parameter_meaning("iisstate", "ifid"));
}

TEST(ParameterMeanings, FrameArgumentsOfEachBuildInOrder) {
    std::vector<std::string_view> master, controlled;
    // The ternary files anything that is not master under controlled. Only::both would be misfiled
    // there, so it is refused just below.
    for (const FrameArgument& argument : frame_arguments()) {
        expect_renders_as_written(argument.name, argument.text);
        (argument.build == Only::master ? master : controlled).push_back(argument.name);
        EXPECT_NE(argument.build, Only::both) << argument.name;
    }
    // Vectors compare element by element, so the table must list the master arguments in exactly
    // this sequence.
    EXPECT_EQ(master, (std::vector<std::string_view>{"bkwebip", "bkpass", "webfiletype", "bkport"}));
    EXPECT_EQ(controlled, (std::vector<std::string_view>{"serverip", "serverpass"}));
}

TEST(ParameterMeanings, PlainTextLeavesTheBackticksOut) {
    // The backticks go, and the text between them stays as it is, quotes and backslashes included.
    EXPECT_EQ(plain_text("without a trailing `\"\\\"`; `path\\ftpuser`"), "without a trailing \"\\\"; path\\ftpuser");
    // Empty input gives empty output.
    EXPECT_EQ(plain_text(""), "");
}

// docs/MEMBERS.md has a section per member with parameters: its lines in the
// member's order, each with the member's own meaning.
TEST(ParameterMeanings, MembersMdShowsEachMembersLinesInOrder) {
    // The document is built once and then searched for each expected block.
    const std::string doc = members_markdown();
    for (const Member& member : host_member_table()) {
        // Members with no parameters get no section.
        if (member.params.empty()) continue;
        // The leading newline makes the heading start a line. A member in both builds gets a bare
        // heading; any other gets its builds_text in parentheses. A blank line separates the
        // heading from the list.
        std::string section = "\n### " + std::string(member.name) +
                              (member.only == Only::both ? "" : " (" + std::string(builds_text(member.only)) + ")") +
                              "\n\n";
        // Bullets are appended in member.params order, so the find succeeds only if the document
        // keeps that order with nothing in between.
        for (const std::string_view param : member.params)
            section += "- `" + std::string(param) + "`: " + std::string(parameter_meaning(member.name, param)) + "\n";
        EXPECT_NE(doc.find(section), std::string::npos) << section;
    }
    // Each frame argument is one bullet tagged with its build, searched for on its own with no
    // order implied.
    for (const FrameArgument& argument : frame_arguments())
        EXPECT_NE(doc.find("- `" + std::string(argument.name) + "` (" + std::string(builds_text(argument.build)) +
                           "): " + std::string(argument.text) + "\n"),
                  std::string::npos)
            << argument.name;
}

}  // namespace
}  // namespace vestra::host
