// Names and values that would escape their folder or inject lines are refused:
// every store method answers 0 and touches no file.
#include "host/member_table.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores::testing {
namespace {

using base::Variant;

const std::vector<std::string_view> store_members = {
    "ksservu",        "delservu",        "editservpass",        "editservspnum",
    "kstwoservu",     "deltwoservu",     "edittwoservpass",     "edittwoservspnum",
    "genekstwoservu", "genedeltwoservu", "geneedittwoservpass", "geneedittwoservspnum"};

// Arguments a store method acts on (account "dave" exists in every store).
Variant good_value(std::string_view param) {
    if (param == "ftpuser") return Variant("dave");
    if (param == "password") return Variant("pw");
    if (param == "spacenum") return Variant("1");
    if (param == "path") return Variant("D:\\www");
    if (param == "servpath") return Variant("D:\\Serv-U");
    if (param == "numid") return Variant("7");
    if (param == "sdomain") return Variant("example.com");
    ADD_FAILURE() << "unexpected parameter " << param;
    return Variant();
}

struct Refused {
    std::string_view param;
    std::string value;
    std::string_view member = {};  // only this member refuses it; empty: every one
};

const std::vector<Refused> refused = {
    {"ftpuser", ""},
    {"ftpuser", ".."},
    {"ftpuser", "a.b"},
    {"ftpuser", "a b"},
    {"ftpuser", "a\\b"},
    {"ftpuser", "a|1|0\r\nUser9=x"},
    {"ftpuser", "用户"},
    {"sdomain", ""},
    {"sdomain", "."},
    {"sdomain", ".."},
    {"sdomain", "..."},
    {"sdomain", ". ."},
    {"sdomain", "a\\b"},
    {"sdomain", "a/b"},
    {"sdomain", "a\r\nb"},
    {"sdomain", std::string("a\0b", 3)},
    {"path", "D:\\www\r\nAccess2=C:\\|RWAMLCDP"},
    {"path", "D:\\www\n"},
    {"path", "D:\\www|RWAMLCDP"},
    {"path", std::string("D:\\www\0", 7)},
    {"path", "D:\\www,RWDA,FDMRI---", "genekstwoservu"},  // its AccessList0 line splits at ","
    {"numid", ""},
    {"numid", "7a"},
    {"numid", "-7"},
    {"numid", " 7"},
};

class RefusedInputs : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        const std::vector<std::string> dave = {
            "[USER=dave|1]",   "Password=x",           "HomeDir=D:\\www\\dave", "RelPaths=1",
            "DiskQuota=1|1|0", "PasswordLastChange=1", "TimeOut= 600",          "Access1=D:\\www\\dave|RWAMLCDP"};
        std::vector<std::string> ini = {"[GLOBAL]", "[Domain1]", "User1=dave|1|0"};
        ini.insert(ini.end(), dave.begin(), dave.end());
        write("D:\\Serv-U\\ServUdaemon.ini", crlf_lines(ini));
        write("D:\\Serv-U\\Users\\example.com\\dave.Archive",
              crlf_lines({"CUserPasswordAttr", "Password", "1", "1", "Val", "x", "<<-Password"}));
        write("D:\\Serv-U\\Accounts\\example.com\\users\\dave.ini",
              crlf_lines({"[Account]", "Password=MD5:x", "QuotaMax=1"}));
    }
};

TEST_F(RefusedInputs, AnswerZeroAndTouchNothing) {
    const auto before = drive_snapshot();
    size_t tried = 0;
    for (const auto& member : host::host_member_table()) {
        if (std::find(store_members.begin(), store_members.end(), member.name) == store_members.end()) continue;
        for (const Refused& r : refused) {
            if (std::find(member.params.begin(), member.params.end(), r.param) == member.params.end()) continue;
            if (!r.member.empty() && r.member != member.name) continue;
            std::vector<Variant> args;
            for (std::string_view param : member.params)
                args.push_back(param == r.param ? Variant(r.value) : good_value(param));
            EXPECT_EQ(result_of(call(member.name, args)), "0") << member.name << " " << r.param << "=" << r.value;
            ++tried;
        }
    }
    EXPECT_EQ(drive_snapshot(), before);
    // Every method met every refused value of its parameters: 12 x 7 names,
    // 8 x 9 domain folders, 3 x 4 base folders, one more for the account-ini store
    // and 4 account numbers.
    EXPECT_EQ(tried, 12u * 7 + 8 * 9 + 3 * 4 + 1 + 4);
}

TEST_F(RefusedInputs, TheSameCallsWithGoodValuesAct) {
    // The fixture's stores are ones the methods act on, so the refusals above
    // are the checks' doing.
    for (std::string_view member : {"editservpass", "edittwoservpass", "geneedittwoservpass"}) {
        const auto& table = host::host_member_table();
        const auto entry = std::find_if(table.begin(), table.end(), [&](const auto& s) { return s.name == member; });
        std::vector<Variant> args;
        for (std::string_view param : entry->params) args.push_back(good_value(param));
        EXPECT_EQ(result_of(call(member, args)), "1") << member;
    }
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores::testing
