#pragma once
// The tool's three windows over their presenters, and the desktop they show
// message boxes, the shell and each other through.
#include <memory>

#include "setup/access_form.h"
#include "setup/startup.h"
#include "setup/wizard.h"
#include "setup/widgets/access_window.h"
#include "setup/widgets/load_window.h"
#include "setup/widgets/wizard_window.h"

namespace vestra::setup::widgets {

class QtDesktop : public Desktop {
public:
    void message(std::string_view text, Icon icon) override;
    void open_site(Window owner, std::string_view address) override;
    void show(Window window) override;
    void hide(Window window) override;
    void quit() override;

    void attach(QWidget* load, QWidget* access, QWidget* wizard);

private:
    QWidget* window(Window which) const;

    QWidget* windows_[3] = {};
    bool quitting_ = false;
};

// Everything of one run: LoadExe is shown at once and its timer goes on from there.
class SetupWindows {
public:
    SetupWindows(std::shared_ptr<platform::machine::Machine> machine, std::filesystem::path tool_folder,
                 std::string site_address);

    LoadWindow& load() { return *load_; }
    AccessWindow& access() { return *access_; }
    WizardWindow& wizard() { return *wizard_; }
    void start() { load_->show(); }

private:
    QtDesktop qt_desktop_;
    Tool tool_;
    AccessForm access_form_;
    Startup startup_;
    Wizard wizard_form_;
    std::unique_ptr<LoadWindow> load_;
    std::unique_ptr<AccessWindow> access_;
    std::unique_ptr<WizardWindow> wizard_;
};

}  // namespace vestra::setup::widgets
