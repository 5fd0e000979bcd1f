/*
 * Builds the access settings window: the master and password boxes in a grid, and the site, Set
 * and close buttons in a row, all inside one frame. Each press and Set goes through forward.
 * forward copies both boxes into the AccessForm before the handler runs and redraws from the form
 * afterwards, so the form is the only holder of state.
 */
#include "setup/widgets/access_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "setup/texts.h"
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {

AccessWindow::AccessWindow(AccessForm& form, std::function<void()> on_close)
    : FixedWindow("clientform", texts::kAccessCaption, 4905, 2880, on_close), form_(form) {
    auto* frame = new QGroupBox(qt_text(texts::kAccessFrame), this);
    frame->setObjectName("Frame1");
    master_ = new PressableLineEdit("Text3", [this] { forward(&AccessForm::press_master); }, frame);
    password_ = new PressableLineEdit("Text4", [this] { forward(&AccessForm::press_password); }, frame);
    // The password always shows masked; the master box's mode is set in refresh.
    password_->setEchoMode(QLineEdit::Password);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(qt_text(texts::kMasterLabel), frame), 0, 0);
    fields->addWidget(master_, 0, 1);
    fields->addWidget(new QLabel(qt_text(texts::kPasswordLabel), frame), 1, 0);
    fields->addWidget(password_, 1, 1);

    auto* site = button("Command3", texts::kSiteButton, [this] { form_.open_site(); }, frame);
    auto* set = button("Command1", texts::kSetButton, [this] { forward(&AccessForm::set); }, frame);
    // Set becomes the default button, so Enter in either box presses it.
    set_default_button(set);
    auto* close = button("Command2", texts::kCloseButton, on_close, frame);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(site);
    buttons->addWidget(set);
    buttons->addWidget(close);
    // Tab runs from the master box through the password box to the three buttons, in the same
    // order as the layout.
    chain_tab_order({master_, password_, site, set, close});

    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 4, 8, 6);
    inside->setSpacing(4);
    inside->addLayout(fields);
    inside->addWidget(note_label("Label5", texts::kAccessNote, frame));
    inside->addLayout(buttons);
    auto* outside = new QVBoxLayout(this);
    outside->setContentsMargins(6, 4, 6, 6);
    outside->addWidget(frame);
    refresh();
}

void AccessWindow::refresh() {
    // The master box masks exactly when the form says so, so a stored digest shows as stars until
    // press_master clears it.
    master_->setEchoMode(form_.master_masked() ? QLineEdit::Password : QLineEdit::Normal);
    master_->setText(qt_text(form_.master()));
    password_->setText(qt_text(form_.password()));
}

void AccessWindow::forward(void (AccessForm::*handler)()) {
    // toStdString yields UTF-8, the encoding that the form's character_count relies on.
    form_.set_master(master_->text().toStdString());
    form_.set_password(password_->text().toStdString());
    (form_.*handler)();
    refresh();
}

}  // namespace vestra::setup::widgets
