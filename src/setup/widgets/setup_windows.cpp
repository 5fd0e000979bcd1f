/*
 * Implements Desktop over Qt widgets and wires one run of the tool together. SetupWindows builds
 * the tool, both forms and Startup, then the three windows. It attaches the windows to QtDesktop
 * by Window index, so the presenters can show, hide and quit them by name. show refreshes an
 * access or wizard window from its form before centring it.
 */
#include "setup/widgets/setup_windows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "setup/texts.h"
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {
namespace {

void centre(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

}  // namespace

void QtDesktop::attach(QWidget* load, QWidget* access, QWidget* wizard) {
    // Indexes by enum value: load 0, access 1, wizard 2, which matches the three slots of
    // windows_.
    windows_[static_cast<int>(Window::load)] = load;
    windows_[static_cast<int>(Window::access)] = access;
    windows_[static_cast<int>(Window::wizard)] = wizard;
}

QWidget* QtDesktop::window(Window which) const { return windows_[static_cast<int>(which)]; }

void QtDesktop::message(std::string_view text, Icon icon) {
    const QMessageBox::Icon shown = icon == Icon::information ? QMessageBox::Information
                                    : icon == Icon::critical  ? QMessageBox::Critical
                                                              : QMessageBox::NoIcon;
    QMessageBox box(shown, qt_text(texts::kMessageTitle), qt_text(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void QtDesktop::open_site(Window, std::string_view address) {
    // The result of openUrl is dropped, as the Desktop contract allows.
    QDesktopServices::openUrl(QUrl(qt_text(address)));
}

void QtDesktop::show(Window which) {
    QWidget* w = window(which);
    if (auto* access = dynamic_cast<AccessWindow*>(w)) access->refresh();
    if (auto* wizard = dynamic_cast<WizardWindow*>(w)) wizard->refresh();
    centre(*w);
    w->show();
}

void QtDesktop::hide(Window which) { window(which)->hide(); }

void QtDesktop::quit() {
    // Closing a framed window runs its on_close, which calls quit again; quitting_ stops that
    // loop.
    if (quitting_) return;
    quitting_ = true;
    for (QWidget* w : windows_)
        if (w) w->close();
    QApplication::quit();
}

// Members are built in declaration order: qt_desktop_ exists before tool_ binds a reference to it,
// and the forms exist before the windows that hold them.
SetupWindows::SetupWindows(std::shared_ptr<platform::machine::Machine> machine, std::filesystem::path tool_folder,
                           std::string site_address)
    : tool_{std::move(machine), std::move(tool_folder), qt_desktop_, std::move(site_address)},
      access_form_(tool_),
      startup_(tool_, access_form_),
      wizard_form_(tool_),
      load_(std::make_unique<LoadWindow>(startup_)),
      access_(std::make_unique<AccessWindow>(access_form_, [this] { qt_desktop_.quit(); })),
      wizard_(std::make_unique<WizardWindow>(wizard_form_, [this] { qt_desktop_.quit(); })) {
    qt_desktop_.attach(load_.get(), access_.get(), wizard_.get());
    centre(*load_);
}

}  // namespace vestra::setup::widgets
