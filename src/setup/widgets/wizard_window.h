#pragma once
// softsetup: the install wizard window; forwards its events to the presenter.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "setup/wizard.h"
#include "setup/widgets/form_parts.h"

namespace vestra::setup::widgets {

class WizardWindow : public FixedWindow {
public:
    WizardWindow(Wizard& wizard, std::function<void()> on_close);
    void refresh();

private:
    void next();

    Wizard& wizard_;
    QLineEdit* address_;
    QLineEdit* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QRadioButton* quota_on_;
    QRadioButton* quota_off_;
    QLabel* info_;
    QPushButton* next_;
    QPushButton* close_;
};

}  // namespace vestra::setup::widgets
