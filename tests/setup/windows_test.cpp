/*
 * Tests the setup tool's Qt windows on a single offscreen QApplication. The load, access and
 * wizard windows are checked for size, titles, masked fields, default buttons, Enter handling,
 * paste truncation at line breaks and tab order, and screenshots are saved for a look by eye.
 * Widgets are found by object name, and clicks and keys reach the presenter objects AccessForm,
 * Startup and Wizard. Their effects are read from the recording desktop and the tool folder. The
 * last test starts agentcfg with no display.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "frame/md5/md5.h"
#include "setup/texts.h"
#include "setup/widgets/access_window.h"
#include "setup/widgets/load_window.h"
#include "setup/widgets/style.h"
#include "setup/widgets/wizard_window.h"
#include "setup_fixture.h"
#include "support/child.h"
#include "vestra_build_config.h"

// fontconfig keeps its caches for the life of the process; LeakSanitizer would
// report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace vestra::testing {
namespace {

using setup::widgets::qt_text;

// One offscreen application for the whole program.
QApplication& application() {
    // QApplication keeps a reference to argc and uses argv, so both are static and outlive it.
    static int argc = 1;
    static char name[] = "test_setup";
    static char* argv[] = {name, nullptr};
    // The application is built once, on first call, and never deleted. QT_QPA_PLATFORM is set
    // before construction so the offscreen platform is chosen, and the style and font then apply
    // to every window.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(new setup::widgets::StarPasswordStyle);
        QApplication::setFont(setup::widgets::tool_font());
        return a;
    }();
    return *app;
}

// Saves the window as the user would see it, for a look by eye.
void save_screenshot(QWidget& window, const char* name) {
    // Shows the window and processes events so it is laid out before grab() captures it.
    window.show();
    QApplication::processEvents();
    std::filesystem::create_directories(VESTRA_SCREENSHOT_DIR);
    const QString file = QString(VESTRA_SCREENSHOT_DIR "/") + name + ".png";
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
}

template <typename T>
T* child(QWidget& window, const char* name) {
    // Looks the widget up by object name, and records a test failure naming it when none is found.
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The object names focus visits, from the window's focus, over `presses` Tabs.
std::vector<std::string> tab_stops(QWidget& window, int presses) {
    // Records the focused widget and then presses Tab on it. The first name is the starting focus,
    // so n presses give n names. The walk stops early if nothing has focus.
    std::vector<std::string> visited;
    for (int i = 0; i < presses; ++i) {
        QWidget* focus = window.focusWidget();
        if (!focus) break;
        visited.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return visited;
}

class Windows : public SetupMachine {
protected:
    void SetUp() override {
        // Creates the shared QApplication before any test builds a widget.
        application();
        SetupMachine::SetUp();
    }
    setup::AccessForm form{tool};
    setup::Startup startup{tool, form};
    setup::Wizard wizard{tool};
};

TEST_F(Windows, LoadWindowFiresOnceAndShowsTheWizardWithoutALockFile) {
    setup::widgets::LoadWindow load(startup);
    // The load window is 274 by 58 pixels and frameless.
    EXPECT_EQ(load.size(), QSize(274, 58));
    EXPECT_TRUE(load.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(child<QLabel>(load, "Label1")->text(), qt_text(setup::texts::kLoading));
    save_screenshot(load, "LoadExe");
    // Runs the event loop for 400 ms so the load window's timer can fire. The events show it fired
    // once and chose the wizard.
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"show softsetup", "hide LoadExe"}));
}

TEST_F(Windows, AccessWindowMasksThePasswordAndAStoredDigest) {
    // A stored 32-digit digest, which load() places in the master field.
    write("pi_config.ini", "&D&0123456789ABCDEF0123456789ABCDEF");
    form.load();
    setup::widgets::AccessWindow window(form, [] {});
    EXPECT_EQ(window.windowTitle(), qt_text(setup::texts::kAccessCaption));
    EXPECT_EQ(child<QGroupBox>(window, "Frame1")->title(), "被控参数设置");
    auto* master = child<QLineEdit>(window, "Text3");
    auto* password = child<QLineEdit>(window, "Text4");
    // The stored digest shows as 32 stars, and the password box masks what is typed.
    EXPECT_EQ(master->displayText(), QString(32, '*'));
    password->setText("secret");
    EXPECT_EQ(password->displayText(), "******");
    // Command1 is the default button, so Enter in a field presses it.
    EXPECT_TRUE(child<QPushButton>(window, "Command1")->isDefault());
    save_screenshot(window, "clientform");

    // The window forwards to its presenter: Set with the digest untouched fails.
    child<QPushButton>(window, "Command1")->click();
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kMasterMalformed);
    master->setText("10.0.0.9");
    child<QPushButton>(window, "Command1")->click();
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kAccessSaved);
    // A saved address gives '&', the password digest, '&' and the address digest: 66 bytes.
    EXPECT_EQ(read("pi_config.ini").size(), 1 + 32 + 1 + 32u);
}

TEST_F(Windows, WizardWindowShowsItsFieldsAndRunsTheWizard) {
    setup::widgets::WizardWindow window(wizard, [] {});
    EXPECT_EQ(window.windowTitle(), "被控端安装设置");
    // Defaults: IPPROD holds "999" and Option2 is checked.
    EXPECT_EQ(child<QLineEdit>(window, "IPPROD")->text(), "999");
    EXPECT_TRUE(child<QRadioButton>(window, "Option2")->isChecked());
    EXPECT_EQ(child<QLabel>(window, "info")->text(), qt_text(setup::texts::kWizardNote));
    child<QLineEdit>(window, "user")->setText("vestrapage");
    child<QLineEdit>(window, "password")->setText("page-pass");
    EXPECT_EQ(child<QLineEdit>(window, "password")->displayText(), "*********");
    save_screenshot(window, "softsetup");

    child<QPushButton>(window, "Command1")->click();  // no AppCLISID.ini yet
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kParamsMissing);
    params();
    child<QPushButton>(window, "Command1")->click();
    // A successful run hides the wizard and shows the access window, disables its own button and
    // shows the finished note.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"hide softsetup", "show clientform"}));
    EXPECT_FALSE(child<QPushButton>(window, "Command1")->isEnabled());
    EXPECT_EQ(child<QLabel>(window, "info")->text(), qt_text(setup::texts::kFinished));
    save_screenshot(window, "softsetup-finished");
}

}  // namespace
}  // namespace vestra::testing

namespace vestra::testing {
namespace {

TEST_F(Windows, EnterInAnAccessFieldPressesSetAndAFocusedButtonTakesItItself) {
    setup::widgets::AccessWindow window(form, [] {});
    window.show();
    auto* master = child<QLineEdit>(window, "Text3");
    auto* password = child<QLineEdit>(window, "Text4");
    master->setText("10.0.0.9");
    password->setText("pw");
    // Return in the password box presses Set once, which saves.
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kAccessSaved);
    EXPECT_EQ(read("pi_config.ini").size(), 1 + 32 + 1 + 32u);

    password->setText("");
    // Keypad Enter in the master box also presses Set, and the now empty password is refused.
    QTest::keyClick(master, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kPasswordMissing);

    // Enter on the focused site button opens the site and does not press Set.
    QTest::keyClick(child<QPushButton>(window, "Command3"), Qt::Key_Return);
    EXPECT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.messages.size(), 2u);
    // Pressing the site button does not take the default away from Set.
    EXPECT_TRUE(child<QPushButton>(window, "Command1")->isDefault());
}

// As a Windows text box: a pasted text ends at its first line break, in every
// field of both windows, wherever the cursor stands.
TEST_F(Windows, APastedLineBreakEndsThePastedText) {
    setup::widgets::AccessWindow window(form, [] {});
    window.show();
    auto* master = child<QLineEdit>(window, "Text3");
    auto* password = child<QLineEdit>(window, "Text4");
    QTest::mouseClick(master, Qt::LeftButton);  // clears the placeholder
    QGuiApplication::clipboard()->setText("1.2.3.4\r\n5.6.7.8");
    master->paste();
    EXPECT_EQ(master->text(), "1.2.3.4");
    // The cursor stands after the seven kept characters.
    EXPECT_EQ(master->cursorPosition(), 7);
    password->setText("pw");
    // With the cursor at 1 in "pw", pasting "X\nY" keeps "X", giving "pXw".
    password->setCursorPosition(1);
    QGuiApplication::clipboard()->setText("X\nY");
    password->paste();
    EXPECT_EQ(password->text(), "pXw");
    save_screenshot(window, "clientform-pasted");
    child<QPushButton>(window, "Command1")->click();
    EXPECT_EQ(desktop.messages.back().text, setup::texts::kAccessSaved);
    frame::md5::Md5 md5;
    EXPECT_EQ(read("pi_config.ini"), "&" + frame::md5::digest(md5, std::string(VESTRA_ACCESS_SALT) + "pXw") + "&" +
                                         frame::md5::digest(md5, "1.2.3.4"));

    setup::widgets::WizardWindow wizard_window(wizard, [] {});
    // Every wizard field drops the pasted text after its line break too.
    for (const char* name : {"http", "IPPROD", "user", "password"}) {
        auto* field = child<QLineEdit>(wizard_window, name);
        field->clear();
        QGuiApplication::clipboard()->setText("abc\r\ndef");
        field->paste();
        EXPECT_EQ(field->text(), "abc") << name;
    }
}

TEST_F(Windows, EnterInAWizardFieldRunsTheWizardUntilItsButtonIsDisabled) {
    setup::widgets::WizardWindow window(wizard, [] {});
    window.show();
    auto* user = child<QLineEdit>(window, "user");
    user->setText("vestrapage");
    child<QLineEdit>(window, "password")->setText("page-pass");
    QTest::keyClick(user, Qt::Key_Return);
    // Return in the user field runs the wizard, and with no AppCLISID.ini it shows the information
    // message.
    EXPECT_EQ(desktop.messages, (std::vector<Shown>{{std::string(setup::texts::kParamsMissing), setup::Icon::information}}));
    params();
    // Once the parameters exist, keypad Enter in IPPROD runs the wizard through to the access
    // window.
    QTest::keyClick(child<QLineEdit>(window, "IPPROD"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"hide softsetup", "show clientform"}));
    // The run disabled the button: Enter does no more.
    QTest::keyClick(user, Qt::Key_Return);
    // No new event or message: the disabled button ignores Enter.
    EXPECT_EQ(desktop.events.size(), 2u);
    EXPECT_EQ(desktop.messages.size(), 1u);
}

TEST_F(Windows, TabRunsThroughTheFieldsThenTheButtonsLeftToRight) {
    setup::widgets::AccessWindow access(form, [] {});
    access.show();
    child<QLineEdit>(access, "Text3")->setFocus();
    // Six presses wrap back to Text3: the two fields, then Command3, Command1 and Command2.
    EXPECT_EQ(tab_stops(access, 6),
              (std::vector<std::string>{"Text3", "Text4", "Command3", "Command1", "Command2", "Text3"}));

    // The options are one stop, on the checked one.
    setup::widgets::WizardWindow wizard_window(wizard, [] {});
    wizard_window.show();
    child<QLineEdit>(wizard_window, "http")->setFocus();
    // The stop among the options is Option2, the checked one, between the password field and the
    // buttons.
    EXPECT_EQ(tab_stops(wizard_window, 9), (std::vector<std::string>{"http", "IPPROD", "user", "password", "Option2",
                                                                      "Command2", "Command1", "Command3", "http"}));
    child<QRadioButton>(wizard_window, "Option1")->click();
    child<QLineEdit>(wizard_window, "password")->setFocus();
    // After Option1 is clicked, the option stop moves to it.
    EXPECT_EQ(tab_stops(wizard_window, 3), (std::vector<std::string>{"password", "Option1", "Command2"}));
}

}  // namespace
}  // namespace vestra::testing

namespace vestra::testing {
namespace {

TEST(AgentcfgWithoutADisplay, SaysSoInOneLineAndExitsWithOne) {
    // With DISPLAY and WAYLAND_DISPLAY empty, both an empty platform and xcb must fail the same
    // way.
    for (const char* platform : {"QT_QPA_PLATFORM=", "QT_QPA_PLATFORM=xcb"}) {
        SCOPED_TRACE(platform);
        const Finished done =
            run_tool({std::string(VESTRA_BIN_DIR) + "/agentcfg", "--help"}, {"DISPLAY=", "WAYLAND_DISPLAY=", platform});
        // Even for --help, it exits 1 and writes one line to stderr and nothing to stdout.
        EXPECT_EQ(done.status, 1);
        EXPECT_EQ(done.out, "");
        EXPECT_EQ(done.err, "agentcfg: needs a display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
    }
}

}  // namespace
}  // namespace vestra::testing
