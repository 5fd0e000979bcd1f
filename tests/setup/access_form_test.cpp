/*
 * Tests the setup tool's access form and its startup step on a prepared machine with a recording
 * desktop. On its timer, Startup picks the wizard or the access window depending on whether
 * vestrahost.look exists. It fills the master field from the third "&" field of pi_config.ini. Set
 * checks the password before the dotted master and writes "&", the salted password digest, "&",
 * then the address digest or All_IP. Further cases cover pasted line breaks, the written file's
 * size, mode and replacement, write failures, mouse presses that clear the field, and the site
 * button.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "frame/md5/md5.h"
#include "platform/machine/fault_rules.h"
#include "setup/access_form.h"
#include "setup/single_line.h"
#include "setup/startup.h"
#include "setup/texts.h"
#include "setup_fixture.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {

using setup::Icon;
namespace texts = setup::texts;

// Hex MD5 of the text's bytes, the form in which pi_config.ini stores its digests.
std::string md5_of(const std::string& text) {
    frame::md5::Md5 m;
    return frame::md5::digest(m, text);
}

class AccessForm : public SetupMachine {
protected:
    // The form comes before startup because Startup takes references to both the tool and the
    // form.
    setup::AccessForm form{tool};
    setup::Startup startup{tool, form};
};

TEST_F(AccessForm, StartupPicksTheWindowByTheLockFileAndFillsTheForm) {
    const std::string address_digest = md5_of("10.0.0.9");
    const struct {
        // Case columns: file content, whether the lock file exists, the master text expected,
        // whether it is masked, and the window shown.
        const char* access_file;  // nullptr: none
        bool lock;
        std::string master;
        bool masked;
        const char* shown;
    } cases[] = {
        {nullptr, false, "允许所有IP访问", false, "show softsetup"},
        {nullptr, true, "允许所有IP访问", false, "show clientform"},
        {"&D&All_IP", true, "允许所有IP访问", false, "show clientform"},
        {"&D&all_ip", true, "all_ip", true, "show clientform"},  // exact case only
        {"", true, "允许所有IP访问", false, "show clientform"},  // too short: as if absent
        {"&D", false, "允许所有IP访问", false, "show softsetup"},
    };
    // Each case starts with neither file present and a fresh Startup, so nothing carries over from
    // the previous case.
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "pi_config.ini");
        std::filesystem::remove(folder / "vestrahost.look");
        if (c.access_file) write("pi_config.ini", c.access_file);
        if (c.lock) write("vestrahost.look", "x");
        desktop.events.clear();
        setup::Startup once{tool, form};
        // A password typed before the timer must be cleared when the form is filled.
        form.set_password("typed before");
        // One tick shows the chosen window, hides the load window and stops the timer.
        once.timer();
        EXPECT_EQ(desktop.events, (std::vector<std::string>{c.shown, "hide LoadExe"})) << c.access_file;
        EXPECT_FALSE(once.timer_enabled());
        EXPECT_EQ(form.master(), c.master) << (c.access_file ? c.access_file : "none");
        EXPECT_EQ(form.master_masked(), c.masked);
        EXPECT_EQ(form.password(), "");
    }
    // Any other third field is taken as a stored address digest and is shown masked.
    write("pi_config.ini", "&D&" + address_digest);
    startup.timer();
    EXPECT_EQ(form.master(), address_digest);
    EXPECT_TRUE(form.master_masked());
}

TEST_F(AccessForm, AnAccessFileThatCannotBeReadShowsItsErrorByItsWindowsPathAndEnds) {
    const std::filesystem::path outside = dir / "outside";
    std::filesystem::create_directories(outside);
    const struct {
        std::filesystem::path folder;
        // Case columns: the tool folder, the file content, and the expected message.
        std::string content;  // "<loop>": a link to itself
        std::string message;
    } cases[] = {
        {folder, std::string(65537, 'x'),
         "错误号: 75\nPath/File access error (larger than 65536 bytes): C:\\vestra\\pi_config.ini"},
        {folder, "<loop>", "错误号: 75\nPath/File access error: C:\\vestra\\pi_config.ini"},
        // A tool folder off the machine's drives: the file's name alone.
        {outside, std::string(70000, 'x'), "错误号: 75\nPath/File access error (larger than 65536 bytes): pi_config.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tool.folder = c.folder;
        std::filesystem::remove(c.folder / "pi_config.ini");
        // A link to itself cannot be opened, so reading the file fails.
        if (c.content == "<loop>") std::filesystem::create_symlink("pi_config.ini", c.folder / "pi_config.ini");
        else std::ofstream(c.folder / "pi_config.ini", std::ios::binary) << c.content;
        desktop.messages.clear();
        desktop.events.clear();
        setup::Startup once{tool, form};
        once.timer();
        // Both read failures show error 75 with the file's Windows path and a critical icon, and
        // then quit.
        EXPECT_EQ(desktop.messages, (std::vector<Shown>{{c.message, Icon::critical}}));
        EXPECT_EQ(desktop.events, std::vector<std::string>{"quit"});
    }
    // 64 KiB is still an access file.
    tool.folder = folder;
    std::filesystem::remove(folder / "pi_config.ini");
    // The content is (65536 - 11) + 9 + 2 = 65536 bytes, exactly the limit. Split at "&", its
    // third field is All_IP, so the placeholder shows.
    write("pi_config.ini", std::string(65536 - 11, 'x') + "&D&All_IP" + "&z");
    desktop.messages.clear();
    startup.timer();
    EXPECT_EQ(desktop.messages, std::vector<Shown>{});
    EXPECT_EQ(form.master(), "允许所有IP访问");
}

TEST_F(AccessForm, SetChecksThePasswordFirstThenTheAddressParts) {
    // The expected password field: MD5 of the build's salt followed by the password.
    const std::string digest = md5_of(std::string(VESTRA_ACCESS_SALT) + "pw");
    const struct {
        std::string master, password;
        std::string message;
        std::string written;  // "" when nothing is written
    } cases[] = {
        {"1.2.3", "", std::string(texts::kPasswordMissing), ""},
        {"1.2.3", "pw", std::string(texts::kMasterMalformed), ""},
        {"1.2.3.4.5", "pw", std::string(texts::kMasterMalformed), ""},
        {"10.0.0.9", "pw", std::string(texts::kAccessSaved), "&" + digest + "&" + md5_of("10.0.0.9")},
        {"a.b.c.d", "pw", std::string(texts::kAccessSaved), "&" + digest + "&" + md5_of("a.b.c.d")},
        {" 10.0.0.9", "pw", std::string(texts::kAccessSaved), "&" + digest + "&" + md5_of(" 10.0.0.9")},
        {"", "pw", std::string(texts::kAccessSaved), "&" + digest + "&All_IP"},
        {"允许所有IP访问", "pw", std::string(texts::kAccessSaved), "&" + digest + "&All_IP"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "pi_config.ini");
        desktop.messages.clear();
        form.set_master(c.master);
        form.set_password(c.password);
        form.set();
        // Refusals carry the information icon, while the saved message has none.
        const Icon icon = c.written.empty() ? Icon::information : Icon::none;
        EXPECT_EQ(desktop.messages, (std::vector<Shown>{{c.message, icon}})) << c.master;
        EXPECT_EQ(std::filesystem::exists(folder / "pi_config.ini"), !c.written.empty()) << c.master;
        if (!c.written.empty()) {
            EXPECT_EQ(read("pi_config.ini"), c.written) << c.master;
        }
        EXPECT_EQ(form.master(), c.master);  // the window keeps the typed values
    }
    // Set never shows, hides or quits a window, whatever the outcome.
    EXPECT_EQ(desktop.events, std::vector<std::string>{});
}

// The boxes hold one line: a pasted line break ends the text, so the master is
// locked out neither by a hashed "\r\n" nor by a password it never typed.
TEST_F(AccessForm, APastedLineBreakEndsTheTypedText) {
    const std::string digest = md5_of(std::string(VESTRA_ACCESS_SALT) + "pw");
    const struct {
        std::string master, password;
        std::string written;
    } cases[] = {
        {"1.2.3.4\r\n", "pw", "&" + digest + "&" + md5_of("1.2.3.4")},
        {"1.2.3.4\n5.6.7.8", "pw\r\nother", "&" + digest + "&" + md5_of("1.2.3.4")},
        {"\r\n1.2.3.4", "pw\r", "&" + digest + "&All_IP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.master));
        form.set_master(c.master);
        form.set_password(c.password);
        form.set();
        EXPECT_EQ(desktop.messages.back().text, texts::kAccessSaved);
        EXPECT_EQ(read("pi_config.ini"), c.written);
    }
    // The password is still "pw\r" from the last case, so only the three parts before the break
    // make this fail.
    form.set_master("1.2.3\r\n.4");  // three parts before the break
    form.set();
    EXPECT_EQ(desktop.messages.back().text, texts::kMasterMalformed);
}

// What a box keeps of an edit that brought in a line break: the inserted text
// up to the break, with the text around it; and where the cursor stands.
TEST(SingleLine, AnEditKeepsTheInsertedTextUpToItsLineBreak) {
    // single_line_edit compares the text before and after an edit, keeps the inserted part up to
    // its first break, and returns the cursor as a byte offset. Example: "ab" becomes "aX\r\nYb",
    // the common "a" and "b" stay, "X" is kept, giving "aXb" with the cursor at 2.
    const struct {
        const char* before;
        const char* after;
        const char* kept;
        size_t cursor;
    } cases[] = {
        {"", "1.2.3.4\r\n", "1.2.3.4", 7},
        {"ab", "aX\r\nYb", "aXb", 2},           // pasted in the middle
        {"abcd", "aX\nYd", "aXd", 2},            // over a selection
        {"ab", "ab\r\nab", "ab", 2},            // the break first: nothing of it kept
        {"中文", "中X\r\n文", "中X文", 4},      // whole characters around it
        {"a中", "a\n伭", "a", 1},                // 伭 ends in the same byte as 中
        {"ab", "aXb", "aXb", 2},                  // no break: as edited
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.after)));
        const auto kept = setup::single_line_edit(c.before, c.after);
        EXPECT_EQ(kept.text, c.kept);
        EXPECT_EQ(kept.cursor, c.cursor);
    }
}

TEST_F(AccessForm, TheFileIsOneLineForItsOwnerOnlyAndReplacedWhole) {
    // The old content is longer and has a line end; the new file must replace it whole rather than
    // overwrite its start.
    write("pi_config.ini", "an older and much longer content than the new line will be, with a line end\r\n");
    form.set_master("");
    form.set_password("密码");
    form.set();
    const std::string text = read("pi_config.ini");
    // '&', a 32-digit digest, '&', then the six bytes of "All_IP".
    ASSERT_EQ(text.size(), 1 + 32 + 1 + 6);
    EXPECT_EQ(text.front(), '&');
    EXPECT_EQ(std::count(text.begin(), text.end(), '&'), 2);
    // The digest is 32 uppercase hex digits, so the first other byte is the second '&' at offset
    // 33.
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF", 1), 33u);
    // The password's digest is of its bytes in the ANSI code page (GBK).
    EXPECT_EQ(text.substr(1, 32), md5_of(std::string(VESTRA_ACCESS_SALT) + "\xC3\xDC\xC2\xEB"));
    struct stat st {};
    ASSERT_EQ(::stat((folder / "pi_config.ini").c_str(), &st), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The folder holds only web and pi_config.ini.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);  // no temporary left
}

TEST_F(AccessForm, AFailedWriteShowsTheErrorAndEndsLeavingTheOldFile) {
    write("pi_config.ini", "&OLD&All_IP");
    // Makes every filesystem write to a path ending in pi_config.ini fail with 70 "Permission
    // denied".
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "write", "*pi_config.ini", 70, "Permission denied"});
    form.set_password("pw");
    form.set();
    // The error is shown with the Windows path and a critical icon, the tool quits, and the old
    // content stays.
    EXPECT_EQ(desktop.messages,
              (std::vector<Shown>{{"错误号: 70\nPermission denied: C:\\vestra\\pi_config.ini", Icon::critical}}));
    EXPECT_EQ(desktop.events, std::vector<std::string>{"quit"});
    EXPECT_EQ(read("pi_config.ini"), "&OLD&All_IP");
}

TEST_F(AccessForm, MousePressesClearThePlaceholderOrAStoredDigest) {
    const std::string stored = md5_of("10.0.0.9");
    write("pi_config.ini", "&D&" + stored);
    write("vestrahost.look", "x");
    // With the lock file and a stored digest, the access form shows the digest masked.
    startup.timer();
    // Set without touching the masked digest: it has no dots.
    form.set_password("pw");
    form.set();
    EXPECT_EQ(desktop.messages.back().text, texts::kMasterMalformed);
    // A press on the master field clears the stored digest and unmasks it.
    form.press_master();
    EXPECT_EQ(form.master(), "");
    EXPECT_FALSE(form.master_masked());
    form.press_password();  // an empty address gets the placeholder back
    EXPECT_EQ(form.master(), "允许所有IP访问");
    form.press_master();
    EXPECT_EQ(form.master(), "");

    // The pressed field is cleared only when it holds exactly 32 characters, counted as characters
    // rather than bytes. So 96 bytes of Chinese are cleared, while 31 or 33 letters stay.
    const struct {
        std::string before, after;
    } presses[] = {
        {"10.0.0.9", "10.0.0.9"},
        {std::string(31, 'x'), std::string(31, 'x')},
        {std::string(32, 'x'), ""},
        {std::string(33, 'x'), std::string(33, 'x')},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", ""},  // 32 characters, 96 bytes
    };
    for (const auto& p : presses) {
        form.set_master(p.before);
        form.press_master();
        EXPECT_EQ(form.master(), p.after) << p.before;
    }
    form.set_master("1.2.3.4");
    // A press on the password field leaves a non-empty address as typed.
    form.press_password();
    EXPECT_EQ(form.master(), "1.2.3.4");
}

TEST_F(AccessForm, TheSiteButtonOpensTheProductSite) {
    // The form opens the tool's site address, with the access window as its owner.
    form.open_site();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0].first, setup::Window::access);
    EXPECT_EQ(desktop.opened[0].second, "http://site.example/");
}

}  // namespace
}  // namespace vestra::testing
