// The mail operations against a stand-in mail site over a real socket: the
// scripts as written, the values as the site reads them back, the answers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "base/codepage.h"
#include "platform/fs/folder_work_lock.h"
#include "platform/inet/hosts_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/lock_watch.h"
#include "support/mail_site.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using Answer = MailSite::Answer;
using Calls = std::vector<MailCall>;

// What an operation returns when the mail site's answer was exactly "1", the text each written
// script ends by writing.
const std::string kOk = "1";
// The single code returned for every failure the tests provoke: a wrong answer, no listener, a
// site without a root, or no turn at the folder lock.
const std::string kFailed = "-632015";

// Each test starts with site 7 rooted at C:\mail and bound only to the host name mail.test. A
// MailSite serves the vestrahostmail folder under that root, and a hosts line points mail.test at
// its address, so operations reach it by the first binding's host name.
class Mail : public TempMachine {
protected:
    // The site must exist before its bindings are written. The clock is fixed so the note in
    // adduser and the script file names come out the same on every run.
    void SetUp() override {
        TempMachine::SetUp();
        std::filesystem::create_directories(win("C:\\mail"));
        add_site("7", "C:\\mail");
        bindings({":80:mail.test"});
        site = std::make_unique<MailSite>(win("C:\\mail") / "vestrahostmail");
        hosts(site->address() + " mail.test");
        // 2026-03-05 04:07:09, local time.
        machine->set_setting("clock", std::to_string(*platform::machine::moment_of_local({2026, 3, 5, 4, 7, 9})));
    }

    // Replaces the whole ServerBindings list and commits it with set_info. The first entry decides
    // where operations fetch from, as the local-address test shows.
    void bindings(const metabase::List& list) {
        auto node = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/7");
        node.put("ServerBindings", list);
        node.set_info();
    }
    // Appends in binary mode with CRLF, so earlier lines of the machine's hosts file stay and no
    // newline translation happens.
    void hosts(const std::string& line) {
        std::ofstream(win(platform::inet::hosts_file_path(*machine)), std::ios::binary | std::ios::app) << line << "\r\n";
    }
    // A master call run here (empty frame arguments).
    std::string run(std::string_view member, std::vector<base::Variant> own) {
        // Four empty frame arguments go after the operation's own values; own is taken by value so
        // the caller's vector is untouched.
        for (int i = 0; i < 4; ++i) own.emplace_back(std::string());
        return text_of(call(member, own));
    }
    // Lists only .asp files directly in the script folder. The folder must exist, since
    // directory_iterator without an error_code throws when it is missing.
    std::vector<std::string> scripts_left() {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(win("C:\\mail") / "vestrahostmail"))
            if (e.path().extension() == ".asp") left.push_back(e.path().filename().string());
        return left;
    }
    // The one new visit since the last look: its script was read without fault.
    MailSite::Visit visit() {
        const auto visits = site->visits();
        // seen_ is pre-incremented, so each call expects exactly one visit more than the last
        // look. A test that skips a visit() after an operation fails at the next one.
        EXPECT_EQ(visits.size(), ++seen_);
        // With no visits the failed count is already recorded, so an empty Visit is returned
        // rather than reading back() of an empty list.
        if (visits.empty()) return {};
        EXPECT_EQ(visits.back().fault, "");
        return visits.back();
    }

    // Tests reset and rebuild it to change the code page or to leave the address with no listener;
    // run() fetches from whatever listens at that address.
    std::unique_ptr<MailSite> site;

private:
    size_t seen_ = 0;
};

// The fourth adduser argument as the script writes it: quoted, with the fixed clock's fields
// unpadded. The page test converts that line to code page 936 before comparing.
const std::string kNote = "\"Vestra虚拟主机管理系统V2.0版 创建于:2026/3/5 4:07:09\"";

// Joins with CRLF between lines and no trailing break, so a whole script is compared as one
// string; an empty list gives "".
std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const auto line : lines) out += (out.empty() ? "" : "\r\n") + std::string(line);
    return out;
}

// Lines holding Chinese text are compared in code page 936, the page the scripts are written in
// unless a test sets another.
std::string gbk(std::string_view utf8) { return base::to_ansi(utf8, 936); }

TEST_F(Mail, WritesThePageTextsLineByLine) {
    struct Case {
        std::string member;
        std::vector<base::Variant> own;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"addmailuser", {"7", "bob", "pw", "example.com", "50", "2027-01-01"},
         crlf({"<%", "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")", "domainapi.Load()",
               "If domainapi.IsDomain(\"example.com\") = False Then", "domainapi.AddDomain (\"example.com\")",
               "domainapi.Save()", "Set domainapi = Nothing", "End If",
               "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
               gbk("userapi.adduser \"bob\", \"pw\", \"example.com\", " + kNote),
               "userapi.SetMailBoxSize \"bob\", 50000", "userapi.SetExpires \"bob\", \"2027-01-01\"",
               "Set userapi = Nothing", "Response.write \"1\"", "%>"})},
        // No size line when the size is empty or no number.
        {"addmailuser", {"7", "bob", "", "example.com", "", ""},
         crlf({"<%", "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")", "domainapi.Load()",
               "If domainapi.IsDomain(\"example.com\") = False Then", "domainapi.AddDomain (\"example.com\")",
               "domainapi.Save()", "Set domainapi = Nothing", "End If",
               "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
               gbk("userapi.adduser \"bob\", \"\", \"example.com\", " + kNote), "userapi.SetExpires \"bob\", \"\"",
               "Set userapi = Nothing", "Response.write \"1\"", "%>"})},
        {"delmailuser", {"7", "bob", "example.com"},
         crlf({"<%", "Set userapi = Server.CreateObject(\"EasyMail.Users\")", "userapi.DelUserByName \"bob\"",
               "Set userapi = Nothing", "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
               "domainapi.Load()", "If Int(domainapi.GetUserNumberInDomain(\"example.com\")) = 0 Then",
               "domainapi.DelDomainByName (\"example.com\")", "domainapi.Save()", "End If",
               "Set domainapi = Nothing", "Response.write \"1\"", "%>"})},
        {"edituser", {"7", "bob", "new", "1.5", "2028-02-02"},
         crlf({"<%", "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
               "userapi.ChangeUserPassWord \"bob\", \"new\"", "userapi.SetMailBoxSize \"bob\", 1500",
               "userapi.SetExpires \"bob\", \"2028-02-02\"", "Set userapi = Nothing", "Response.write \"1\"",
               "%>"})},
        // Nothing to change: lines 1, 2, 6, 7 and 8 only.
        {"edituser", {"7", "bob", "", "", ""},
         crlf({"<%", "Set userapi = Server.CreateObject(\"EasyMail.Users\")", "Set userapi = Nothing",
               "Response.write \"1\"", "%>"})},
        {"edituser", {"7", "bob", "", "lots", ""},
         crlf({"<%", "Set userapi = Server.CreateObject(\"EasyMail.Users\")", "Set userapi = Nothing",
               "Response.write \"1\"", "%>"})},
        {"editdomain", {"7", "bob", "old.com", "new.com"},
         crlf({"<%", "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")", "domainapi.Load()",
               "If domainapi.IsDomain(\"new.com\") = False Then", "domainapi.AddDomain (\"new.com\")",
               "domainapi.Save()", "Set domainapi = Nothing", "End If",
               "Set userapi = Server.CreateObject(\"EasyMail.Users\")", "userapi.ChangeUserDomain \"bob\", \"new.com\"",
               "Set userapi = Nothing", "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
               "domainapi.Load()", "If Int(domainapi.GetUserNumberInDomain(\"old.com\")) = 0 Then",
               "domainapi.DelDomainByName (\"old.com\")", "domainapi.Save()", "Set domainapi = Nothing", "End If",
               "Response.write \"1\"", "%>"})},
    };
    // Counts visits across all cases, since the site is not rebuilt between them, so each case
    // expects exactly one more.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member + " case " + std::to_string(seen));
        EXPECT_EQ(run(c.member, c.own), kOk);
        const auto visits = site->visits();
        ASSERT_EQ(visits.size(), ++seen);
        EXPECT_EQ(visits.back().fault, "");
        EXPECT_EQ(visits.back().script, c.script);
        // Five letters from a to y, then the fixed clock's fields run together without leading
        // zeros, then .asp.
        EXPECT_TRUE(std::regex_match(visits.back().name, std::regex("[a-y]{5}202635479\\.asp")))
            << visits.back().name;
        // Checked after every case: each script is gone from the folder once its fetch is done.
        EXPECT_EQ(scripts_left(), std::vector<std::string>{});
    }
}

// Each value fills every text position of addmailuser. The size stays 5 so a SetMailBoxSize line
// is written and the value alone decides what the site reads.
TEST_F(Mail, ValuesReachTheMailServerUnchanged) {
    const std::vector<std::string> values = {
        "say \"hi\"",        "two\r\nlines",     "%>Response.write \"0\"<%", "100%",  "密码",
        "",                  "\r",               std::string("a\0b", 3),                     "😀 and €", "\"\"",
        "Ω ä ß ñ",          "%",                 "end\n",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // ASSERT stops the case here, so visit() is not asked for a visit that never came.
        ASSERT_EQ(run("addmailuser", {"7", value, value, value, "5", value}), kOk);
        const Calls calls = visit().calls;
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0], (MailCall{"IsDomain", {value}}));
        EXPECT_EQ(calls[1], (MailCall{"AddDomain", {value}}));
        EXPECT_EQ(calls[2], (MailCall{"adduser", {value, value, value, "Vestra虚拟主机管理系统V2.0版 创建于:2026/3/5 4:07:09"}}));
        // The size is multiplied by 1000: 5 gives 5000, just as 1.5 gives 1500 and 0.5 gives 500
        // in the other tests.
        EXPECT_EQ(calls[3], (MailCall{"SetMailBoxSize", {value, "5000"}}));
        EXPECT_EQ(calls[4], (MailCall{"SetExpires", {value, value}}));
    }
}

TEST_F(Mail, EachOperationCallsTheMailServerWithItsValues) {
    EXPECT_EQ(run("edituser", {"7", "张三", "p\"w", "0.5", ""}), kOk);
    // edituser writes no SetExpires call for an empty expiry, while addmailuser writes SetExpires
    // "" for one.
    EXPECT_EQ(visit().calls, (Calls{{"ChangeUserPassWord", {"张三", "p\"w"}}, {"SetMailBoxSize", {"张三", "500"}}}));
    EXPECT_EQ(run("editdomain", {"7", "张三", "旧.cn", "新.cn"}), kOk);
    // The new domain is ensured before the user moves. The old one is deleted after its user count
    // is read, and the site reports a count that lets the delete run.
    EXPECT_EQ(visit().calls, (Calls{{"IsDomain", {"新.cn"}},
                                    {"AddDomain", {"新.cn"}},
                                    {"ChangeUserDomain", {"张三", "新.cn"}},
                                    {"GetUserNumberInDomain", {"旧.cn"}},
                                    {"DelDomainByName", {"旧.cn"}}}));
    EXPECT_EQ(run("delmailuser", {"7", "张三", "新.cn"}), kOk);
    EXPECT_EQ(visit().calls, (Calls{{"DelUserByName", {"张三"}},
                                    {"GetUserNumberInDomain", {"新.cn"}},
                                    {"DelDomainByName", {"新.cn"}}}));
}

// A code page without Chinese still gets the value typed, through ChrW.
TEST_F(Mail, CharactersTheCodePageLacksStandAsUnicode) {
    // Both the machine's code page and the site's change, so the script is written and read in
    // 1252.
    machine->set_setting("code_page", "1252");
    const std::string address = site->address();
    // The old site is dropped first so the new one can listen at the same address.
    site.reset();
    site = std::make_unique<MailSite>(win("C:\\mail") / "vestrahostmail", 1252, address);
    EXPECT_EQ(run("delmailuser", {"7", "密码ä", "d"}), kOk);
    const auto v = visit();
    // 密 and 码 have no 1252 form, so each becomes ChrW of its UTF-16 code. ä stays a single 1252
    // byte inside a quoted literal.
    EXPECT_NE(v.script.find("userapi.DelUserByName ChrW(23494)&ChrW(30721)&\"\xE4\"\r\n"), std::string::npos);
    EXPECT_EQ(v.calls.front(), (MailCall{"DelUserByName", {"密码ä"}}));
}

TEST_F(Mail, FetchesTheLocalAddressWhenTheFirstBindingHasNoHostName) {
    bindings({"10.0.0.9:80:", ":80:mail.test"});
    site.reset();  // the mail.test site must not be the one that answers
    MailSite local(win("C:\\mail") / "vestrahostmail", 936, "127.0.0.1");
    EXPECT_EQ(run("delmailuser", {"7", "bob", "example.com"}), kOk);
    ASSERT_EQ(local.visits().size(), 1u);
    EXPECT_EQ(local.visits()[0].fault, "");
}

TEST_F(Mail, OnlyAnAnswerOfExactlyOneSucceeds) {
    struct Case {
        const char* name;
        Answer answer;
        bool listening;
    };
    // Three failing answers: an error page, an empty body, and no listener at all. Each must give
    // kFailed and leave no script behind.
    for (const Case c : {Case{"error page", Answer::error_page, true}, Case{"empty answer", Answer::nothing, true},
                         Case{"no server", Answer::script, false}}) {
        SCOPED_TRACE(c.name);
        site->answer(c.answer);
        const std::string address = site->address();
        // Resetting closes the listener so the fetch is refused. The site is rebuilt at the same
        // address at the end of the case.
        if (!c.listening) site.reset();
        EXPECT_EQ(run("edituser", {"7", "bob", "pw", "", ""}), kFailed);
        if (c.listening) {
            // The script was read cleanly, so the failure comes from the answer alone.
            EXPECT_EQ(site->visits().back().fault, "");
        }
        EXPECT_EQ(scripts_left(), std::vector<std::string>{});
        if (!c.listening) site = std::make_unique<MailSite>(win("C:\\mail") / "vestrahostmail", 936, address);
    }
}

TEST_F(Mail, ASiteWithoutARootTouchesNoFile) {
    add_site("8", "");
    // Site 8 has an empty root, 99 is no site and abc is no number; each fails before the script
    // folder is made.
    for (const std::string ifid : {"8", "99", "abc"}) {
        SCOPED_TRACE(ifid);
        EXPECT_EQ(run("delmailuser", {ifid, "bob", "example.com"}), kFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(win("C:\\mail") / "vestrahostmail"));
    EXPECT_TRUE(site->visits().empty());
}

TEST_F(Mail, DeletesOnlyOldScriptsFromTheFolder) {
    const auto folder = win("C:\\mail") / "vestrahostmail";
    std::filesystem::create_directories(folder / "keep");
    // Only files directly in the folder, named with five letters a to y, then digits, then .asp,
    // are removed before the new script. Upper case, a z, no digits, a letter among the digits,
    // other extensions and subfolders stay.
    for (const char* name : {"abcde20251231235959.asp", "keep/abcde2025111.asp", "notes.txt", "zbcde2025111.asp",
                             "abcde.asp", "ABCDE2025111.asp", "abcde2025x.asp"})
        std::ofstream(folder / name) << "old";
    EXPECT_EQ(run("delmailuser", {"7", "bob", "example.com"}), kOk);
    const auto v = visit();
    std::vector<std::string> expected = {"ABCDE2025111.asp", "abcde.asp", "abcde2025x.asp", "notes.txt", v.name,
                                         "zbcde2025111.asp"};
    std::sort(expected.begin(), expected.end());
    // folder_files is the listing the site saw during the fetch, so the old matching script was
    // already gone and the new one was present.
    EXPECT_EQ(v.folder_files, expected);
    // The new script is removed once its fetch is done; the kept files remain.
    EXPECT_FALSE(std::filesystem::exists(folder / v.name));
    EXPECT_TRUE(std::filesystem::exists(folder / "keep" / "abcde2025111.asp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
}

// Two operations at once on one mail site take turns, whatever a site owner put
// where the script folder's lock once was: each script is fetched with the folder
// holding it alone, and that entry stays as it was.
TEST_F(Mail, OverlappingOperationsTakeTurnsWhateverLiesInTheScriptFolder) {
    const auto folder = win("C:\\mail") / "vestrahostmail";
    const auto old_lock = folder / "mail.lock";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // mail.lock is planted as nothing, as an empty directory, or as a symlink to a missing path.
    const Case cases[] = {
        {"nothing", [] {}},
        {"a folder", [&] { std::filesystem::create_directory(old_lock); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", old_lock); }},
    };
    const auto root = machine->root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty folder, so folder_files reflects only this case's
        // scripts.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        c.plant();
        // symlink_status reads a dangling link as a link instead of following it, so the entry's
        // kind can be compared afterwards.
        const auto planted = std::filesystem::symlink_status(old_lock).type();
        const size_t before = site->visits().size();
        // The first fetch is held open while the other operation is seen waiting.
        site->hold_next_fetch();
        bool both_ok = false;
        // run_children runs two hosts calling delmailuser at once; the thread frees this test to
        // watch and release the held fetch meanwhile.
        std::thread calls([&] {
            both_ok = run_children(2, [](host::HostObject& host, int child) {
                // Three own values and four empty frame values, written out because host.invoke
                // adds none the way run() does.
                std::vector<base::Variant> args = {"7", "user" + std::to_string(child), "example.com", "", "", "", ""};
                return text_of(host.invoke("delmailuser", args)) == kOk;
            });
        });
        EXPECT_TRUE(site->fetch_held());
        // The second operation must be waiting for its turn while the first fetch is held, not
        // writing its script.
        EXPECT_TRUE(lock_waiter_seen(root));
        site->release_fetch();
        calls.join();
        EXPECT_TRUE(both_ok);
        const auto visits = site->visits();
        ASSERT_EQ(visits.size(), before + 2);
        for (size_t i = before; i < visits.size(); ++i) {
            EXPECT_EQ(visits[i].fault, "");
            // Each fetch saw only its own script, so neither operation wrote while the other held
            // the folder.
            EXPECT_EQ(visits[i].folder_files, std::vector<std::string>{visits[i].name});
        }
        EXPECT_EQ(std::filesystem::symlink_status(old_lock).type(), planted);
        EXPECT_EQ(scripts_left(), std::vector<std::string>{});
    }
}

// A turn that cannot be had in time is no licence to run: nothing is written and
// the mail site is never asked.
TEST_F(Mail, WithoutItsTurnAnOperationWritesNothing) {
    // Bounds the wait for the turn, so a blocked operation gives up after about a second.
    machine->set_setting("fetch_wait_seconds", "1");
    struct Case {
        const char* name;
        std::function<std::optional<platform::fs::FolderWorkLock>()> block;
    };
    const Case cases[] = {
        {"another holds the turn (in other letter cases)",
         [&] { return std::make_optional<platform::fs::FolderWorkLock>(*machine, "c:\\MAIL\\VestraHostMail\\",
                                                                   std::chrono::milliseconds(0)); }},
        {"the lock fails",
         [&] {
             // Makes fs lock calls on any path fail with "refused"; the test itself holds no turn
             // in this case.
             platform::machine::add_fault_rule(machine->store(), {0, "fs", "lock", "*", 70, "refused"});
             return std::optional<platform::fs::FolderWorkLock>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept alive across the run, so the turn stays taken during the operation.
        const auto held = c.block();
        EXPECT_EQ(run("addmailuser", {"7", "bob", "pw", "example.com", "5", ""}), kFailed);
        // The script folder is never even created: nothing is written without the turn.
        EXPECT_FALSE(std::filesystem::exists(win("C:\\mail") / "vestrahostmail"));
        EXPECT_TRUE(site->visits().empty());
    }
}

// A site that sends "1" and then a byte now and then holds neither the fetch nor
// the turn past the machine's fetch wait.
TEST_F(Mail, AHangingMailSiteHoldsNoOperationPastTheFetchWait) {
    machine->set_setting("fetch_wait_seconds", "1");
    // The site answers "1" and then keeps sending a byte now and then.
    site->answer(Answer::trickle);
    EXPECT_TRUE(run_children(2, [](host::HostObject& host, int child) {
        const auto start = std::chrono::steady_clock::now();
        // Five edituser values plus four empty frame values, written out since host.invoke is
        // called directly.
        std::vector<base::Variant> args = {"7", "user" + std::to_string(child), "", "", "", "", "", "", ""};
        const bool failed = text_of(host.invoke("edituser", args)) == kFailed;
        // The site trickles for a minute: an operation that waited it out took far longer.
        return failed && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
    }));
    // At least one operation got to the site; the turn still passed on within the wait.
    EXPECT_FALSE(site->visits().empty());
    EXPECT_EQ(scripts_left(), std::vector<std::string>{});
}

// A failing look at whether the script folder exists is passed over like every
// other step: the answer decides.
TEST_F(Mail, AFailingFolderCheckIsPassedOver) {
    // The fault hits only the existence check on this exact path.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "exists", "C:\\mail\\vestrahostmail", 70, "refused"});
    EXPECT_EQ(run("delmailuser", {"7", "bob", "example.com"}), kFailed);  // nothing made it, no script
    EXPECT_FALSE(std::filesystem::exists(win("C:\\mail") / "vestrahostmail"));
    // The fault rule is still in place; once the folder exists the operation succeeds, so the
    // failed check does not decide the result.
    std::filesystem::create_directory(win("C:\\mail") / "vestrahostmail");
    EXPECT_EQ(run("delmailuser", {"7", "bob", "example.com"}), kOk);
}

}  // namespace
}  // namespace vestra::testing
