/*
 * Builds the install wizard's fixed window over a Wizard presenter and keeps the two in step.
 * refresh copies the presenter's fields, progress text and button state into the widgets. next
 * copies the widgets back, runs the wizard and refreshes again. The quota choice is two radio
 * buttons that share one Tab stop, on the checked one.
 */
#include "setup/widgets/wizard_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "setup/texts.h"
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {
namespace {

QLineEdit* line_edit(const char* name, QWidget* parent) { return new SingleLineEdit(name, parent); }

QRadioButton* option(const char* name, std::string_view text, QWidget* parent) {
    auto* o = new QRadioButton(qt_text(text), parent);
    o->setObjectName(name);
    // Tab stops on an option only while it is checked (see the window).
    o->setFocusPolicy(Qt::ClickFocus);
    return o;
}

}  // namespace

WizardWindow::WizardWindow(Wizard& wizard, std::function<void()> on_close)
    : FixedWindow("softsetup", texts::kWizardCaption, 4875, 2880, on_close), wizard_(wizard) {
    auto* frame = new QGroupBox(qt_text(texts::kWizardFrame), this);
    frame->setObjectName("Frame1");
    address_ = line_edit("http", frame);
    port_ = line_edit("IPPROD", frame);
    port_->setFixedWidth(48);
    user_ = line_edit("user", frame);
    password_ = line_edit("password", frame);
    password_->setEchoMode(QLineEdit::Password);
    quota_on_ = option("Option1", texts::kQuotaOn, frame);
    quota_off_ = option("Option2", texts::kQuotaOff, frame);
    info_ = note_label("info", texts::kWizardNote, frame);

    // Row 0 holds the address with the port label and port together in one cell. Rows 1 and 2 hold
    // the user and password, each with its label in column 0.
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    fields->addWidget(new QLabel(qt_text(texts::kAddressLabel), frame), 0, 0);
    auto* first_row = new QHBoxLayout;
    first_row->addWidget(address_);
    first_row->addWidget(new QLabel(qt_text(texts::kPortLabel), frame));
    first_row->addWidget(port_);
    fields->addLayout(first_row, 0, 1);
    fields->addWidget(new QLabel(qt_text(texts::kUserLabel), frame), 1, 0);
    fields->addWidget(user_, 1, 1);
    fields->addWidget(new QLabel(qt_text(texts::kUserPasswordLabel), frame), 2, 0);
    fields->addWidget(password_, 2, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(quota_on_);
    options->addWidget(quota_off_);

    auto* site = button("Command2", texts::kSiteButton, [this] { wizard_.open_site(); }, frame);
    next_ = button("Command1", texts::kNextButton, [this] { next(); }, frame);
    set_default_button(next_);
    // Close runs the caller's on_close directly, the same callback the window was given.
    close_ = button("Command3", texts::kCloseButton, on_close, frame);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(site);
    buttons->addWidget(next_);
    buttons->addWidget(close_);
    chain_tab_order({address_, port_, user_, password_, quota_on_, quota_off_, site, next_, close_});
    // The two options are one stop of Tab, on the checked one; arrows move between them.
    for (QRadioButton* o : {quota_on_, quota_off_})
        QObject::connect(o, &QRadioButton::toggled,
                         [o](bool on) { o->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });

    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 2, 8, 4);
    inside->setSpacing(2);
    inside->addLayout(fields);
    inside->addLayout(options);
    inside->addWidget(info_);
    inside->addLayout(buttons);
    auto* outside = new QVBoxLayout(this);
    outside->setContentsMargins(6, 2, 6, 4);
    outside->addWidget(frame);
    // The widgets are filled last, once every one exists, so they open with the presenter's
    // starting values: the default port and the wizard note.
    refresh();
}

// Both options have the frame as parent, so as auto-exclusive radio buttons, checking one clears
// the other.
void WizardWindow::refresh() {
    address_->setText(qt_text(wizard_.address));
    port_->setText(qt_text(wizard_.port));
    user_->setText(qt_text(wizard_.user));
    password_->setText(qt_text(wizard_.password));
    (wizard_.enforce_quotas ? quota_on_ : quota_off_)->setChecked(true);
    info_->setText(qt_text(wizard_.info()));
    // Next and Close follow the presenter, which turns them off once the steps start; the site
    // button stays enabled.
    next_->setEnabled(wizard_.buttons_enabled());
    close_->setEnabled(wizard_.buttons_enabled());
}

// The presenter trims and checks the fields itself. The closing refresh writes the trimmed text
// back into the boxes and shows the latest progress text, or the unchanged one after a failed
// check.
void WizardWindow::next() {
    wizard_.address = address_->text().toStdString();
    wizard_.port = port_->text().toStdString();
    wizard_.user = user_->text().toStdString();
    wizard_.password = password_->text().toStdString();
    wizard_.enforce_quotas = quota_on_->isChecked();
    wizard_.next();
    refresh();
}

}  // namespace vestra::setup::widgets
