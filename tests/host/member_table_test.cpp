/*
 * Pins the shape of the host member table: per-build member counts and order, name uniqueness,
 * which members are framed or property gets, and the exact parameter lists of chosen members.
 * build_members filters the shared table into one build's view in table order. The positions
 * checked below index into that view, so they shift whenever a row before them is added or
 * removed. find reports a missing name as a test failure but still returns a Member, so the test
 * can continue reading fields.
 */
#include "host/member_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace vestra::host {
namespace {

using Names = std::vector<std::string_view>;

// The members one build exposes, in type-library order.
std::vector<const Member*> build_members(Only build) {
    // Drops only the rows restricted to the other build; all other rows, shared ones included, are
    // kept in table order.
    const Only other = build == Only::master ? Only::controlled : Only::master;
    std::vector<const Member*> out;
    for (const auto& member : host_member_table()) {
        if (member.only != other) out.push_back(&member);
    }
    return out;
}

const Member& find(std::vector<const Member*> const& members, std::string_view name) {
    auto it = std::find_if(members.begin(), members.end(), [&](auto* s) { return s->name == name; });
    if (it != members.end()) return **it;
    ADD_FAILURE() << "missing member " << name;
    // The static default outlives the call, so the returned reference stays valid after a miss.
    static const Member none{};
    return none;
}

// The auto parameter makes this a template; pred receives each member's parameter list.
std::size_t count_if_params(std::vector<const Member*> const& members, auto pred) {
    return std::count_if(members.begin(), members.end(), [&](auto* s) { return pred(s->params); });
}

class MemberTableBuild : public ::testing::TestWithParam<std::pair<Only, std::size_t>> {};

TEST_P(MemberTableBuild, CountsFramedAndUniqueNames) {
    const auto [build, expected] = GetParam();
    const auto members = build_members(build);
    // Master has 158 members and controlled 156, yet both have 102 framed ones.
    EXPECT_EQ(members.size(), expected);
    EXPECT_EQ(std::count_if(members.begin(), members.end(), [](auto* s) { return s->framed == Framed::yes; }),
              102);

    std::set<std::string> seen;
    for (auto* s : members) {
        std::string lower(s->name);
        // Names are folded to lowercase through unsigned char, so two names differing only in case
        // count as duplicates.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(seen.insert(lower).second) << "duplicate " << s->name;
    }
    EXPECT_EQ(members.front()->name, "ComputerName");
    EXPECT_EQ(members.back()->name, "OpenURL");
    EXPECT_EQ(members.back()->params, Names{"sUrl"});
}

// Each build runs the same checks with its own expected member count.
INSTANTIATE_TEST_SUITE_P(Builds, MemberTableBuild,
                         ::testing::Values(std::pair{Only::master, std::size_t{158}},
                                           std::pair{Only::controlled, std::size_t{156}}));

TEST(MemberTable, OwnParametersNeverIncludeFrameArguments) {
    // The frame argument names of both builds.
    const std::set<std::string_view> frame{"bkwebip", "bkpass", "webfiletype", "bkport", "serverip", "serverpass"};
    for (const auto& s : host_member_table()) {
        if (s.name == "hostval") continue;  // its master form takes three of them as its own
        for (auto p : s.params) EXPECT_FALSE(frame.count(p)) << s.name << " has " << p;
    }
}

TEST(MemberTable, BuildSpecificMembers) {
    const auto master = build_members(Only::master);
    const auto controlled = build_members(Only::controlled);
    // hostval's master form takes three frame argument names as its own and is not framed, while
    // the controlled form takes none.
    EXPECT_EQ(find(master, "hostval").params, (Names{"bkwebip", "webfiletype", "bkport"}));
    EXPECT_EQ(find(master, "hostval").framed, Framed::no);
    EXPECT_TRUE(find(controlled, "hostval").params.empty());
    // These indexes are positions in each build's filtered list, not in the shared table.
    EXPECT_EQ(master[153]->name, "pingurl");
    EXPECT_EQ(master[154]->name, "pingipms");
    EXPECT_EQ(find(master, "pingipms").params, Names{"IP"});
    // The controlled build closes the gap: the scheduled jobs follow testconn directly.
    EXPECT_EQ(controlled[152]->name, "testconn");
    EXPECT_EQ(controlled[153]->name, "tasks");
}

TEST(MemberTable, KindsAndFramedMembers) {
    const auto master = build_members(Only::master);
    std::vector<std::string_view> gets;
    std::vector<std::string_view> framed;
    for (auto* s : master) {
        // Only the four Register members are property gets.
        if (s->kind == Kind::property_get) gets.push_back(s->name);
        if (s->framed == Framed::yes) framed.push_back(s->name);
    }
    EXPECT_EQ(gets, (Names{"RegisterA", "RegisterB", "RegisterC", "RegisterD"}));
    // One block of panel operations, then eight more among the helpers.
    ASSERT_EQ(framed.size(), 102u);
    // createsite sits at 48 and is also the first framed member, so none of the 48 members before
    // it is framed.
    EXPECT_EQ(master[48]->name, "createsite");
    EXPECT_EQ(framed.front(), "createsite");
    EXPECT_EQ(framed[93], "edituser");
    // Framed entries 94 to 101 are these eight, which with edituser at 93 makes 102 in all.
    EXPECT_EQ(Names(framed.begin() + 94, framed.end()),
              (Names{"listallprocess", "stopprocess", "asphpath", "aspdebug", "webpath", "testconn", "tasks",
                     "deltasks"}));
}

TEST(MemberTable, ParameterListsOfSelectedMembers) {
    const auto master = build_members(Only::master);
    const struct {
        std::string_view name;
        Names params;
    } cases[] = {
        {"AddDomain", {"ifid", "idip", "webport", "domain"}},
        {"MD5Update", {"InputLen", "InputBuffer"}},
        {"LongLeftRotate", {"value", "Bits"}},
        {"Md5_String_Calc", {"SourceString"}},
        {"testconn", {}},
        {"ksservu", {"ftpuser", "password", "spacenum", "path", "servpath"}},
        {"stopsiteuser", {"ifid", "ftpuser", "Snum"}},
        {"mssqlstate", {"dbname", "stnum", "sauser", "sapassword", "sqlservername", "port", "sqlsname"}},
        {"mysqlcreate",
         {"ftpuser", "password", "dbname", "mysqluser", "mysqlpassword", "sqlservername", "port", "lor", "datapath",
          "spnum"}},
        {"filearar", {"ifid", "rarfilename", "Filepath", "filesize"}},
    };
    // Parameter names keep their case, such as Bits and Filepath, and the comparison is exact.
    for (const auto& c : cases) EXPECT_EQ(find(master, c.name).params, c.params) << c.name;

    const auto& createsite = find(master, "createsite").params;
    // createsite has 26 parameters, with domain in seventh place.
    ASSERT_EQ(createsite.size(), 26u);
    EXPECT_EQ(createsite.front(), "ifid");
    EXPECT_EQ(createsite[6], "domain");
    EXPECT_EQ(createsite.back(), "webpage");
    const auto& hostresumption = find(master, "hostresumption").params;
    EXPECT_EQ(hostresumption.size(), 24u);
    // hostresumption takes 24 parameters, none of them domain.
    EXPECT_EQ(std::count(hostresumption.begin(), hostresumption.end(), "domain"), 0);
}

TEST(MemberTable, FamilyCounts) {
    const auto master = build_members(Only::master);
    // first_is and holds each return a predicate over a parameter list for use with
    // count_if_params.
    auto first_is = [](std::string_view p) { return [p](Names const& ps) { return !ps.empty() && ps[0] == p; }; };
    auto holds = [](std::string_view p) {
        return [p](Names const& ps) { return std::find(ps.begin(), ps.end(), p) != ps.end(); };
    };
    EXPECT_EQ(count_if_params(master, holds("sqlsname")), 8u);    // SQL Server operations
    EXPECT_EQ(count_if_params(master, holds("servpath")), 12u);   // FTP account store methods
    EXPECT_EQ(count_if_params(master, first_is("appname")), 6u);  // application pools
    EXPECT_EQ(count_if_params(master, first_is("mailifid")), 4u);  // mail accounts
    EXPECT_EQ(count_if_params(master, holds("dirname")), 12u);    // settings-node operations
}

}  // namespace
}  // namespace vestra::host
