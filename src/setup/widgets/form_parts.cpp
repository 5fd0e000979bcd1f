/*
 * Supplies the widget pieces that both framed windows use. SingleLineEdit keeps the last text that
 * had no line break. When a user edit brings in a CR or LF, it rebuilds the text with
 * single_line_edit against that kept text. PressableLineEdit runs a callback before the box
 * handles a mouse press. FixedWindow fixes the size and frame, runs on_close when closed, and
 * sends Enter to its default button.
 */
#include "setup/widgets/form_parts.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "setup/single_line.h"
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {

namespace {

bool holds_line_break(const QString& text) { return text.contains('\r') || text.contains('\n'); }

}  // namespace

SingleLineEdit::SingleLineEdit(const char* name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    // textChanged comes before textEdited: a text with a break is not yet held.
    connect(this, &QLineEdit::textChanged, [this](const QString& text) {
        if (!holds_line_break(text)) held_ = text;
    });
    // textEdited fires only on user edits and not on setText, so the setText in cut_at_line_break
    // does not set this handler off again.
    connect(this, &QLineEdit::textEdited, [this](const QString& text) { cut_at_line_break(text); });
}

void SingleLineEdit::cut_at_line_break(const QString& edited) {
    if (!holds_line_break(edited)) return;
    // Example: a held "ab" edited into "a1\n2b" keeps "a1b", with the cursor after "1".
    const KeptEdit kept = single_line_edit(held_.toStdString(), edited.toStdString());
    setText(QString::fromStdString(kept.text));
    // kept.cursor counts bytes; converting that prefix back to QString gives the position in
    // UTF-16 units, which is what Qt expects.
    setCursorPosition(static_cast<int>(QString::fromStdString(kept.text.substr(0, kept.cursor)).size()));
}

PressableLineEdit::PressableLineEdit(const char* name, std::function<void()> on_press, QWidget* parent)
    : SingleLineEdit(name, parent), on_press_(std::move(on_press)) {}

void PressableLineEdit::mousePressEvent(QMouseEvent* event) {
    // The callback runs first, so any text the form clears is already gone when QLineEdit places
    // the caret.
    on_press_();
    QLineEdit::mousePressEvent(event);
}

QLabel* note_label(const char* name, std::string_view text, QWidget* parent) {
    auto* label = new QLabel(qt_text(text), parent);
    label->setObjectName(name);
    label->setStyleSheet("color: red;");
    label->setWordWrap(true);
    return label;
}

QPushButton* button(const char* name, std::string_view text, std::function<void()> on_click, QWidget* parent) {
    auto* b = new QPushButton(qt_text(text), parent);
    b->setObjectName(name);
    // A focused button is pressed by Enter, as on Windows.
    b->setAutoDefault(true);
    QObject::connect(b, &QPushButton::clicked, std::move(on_click));
    return b;
}

FixedWindow::FixedWindow(const char* name, std::string_view caption, int width_twips, int height_twips,
                         std::function<void()> on_close)
    : on_close_(std::move(on_close)) {
    setObjectName(name);
    setWindowTitle(qt_text(caption));
    // Listing only the title, minimise and close hints under CustomizeWindowHint leaves out the
    // maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(client_size(width_twips, height_twips, true));
}

void FixedWindow::closeEvent(QCloseEvent* event) {
    // The close is always accepted. For both windows here, on_close_ is QtDesktop::quit.
    event->accept();
    on_close_();
}

// Fields pass Enter on to their window; only a button acts on it itself.
void FixedWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // When the default button is disabled or hidden, Enter falls through to QWidget's default
    // handling.
    if (enter && default_button_ && default_button_->isEnabled() && default_button_->isVisible()) {
        default_button_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FixedWindow::set_default_button(QPushButton* button) {
    // Outside a dialog an auto-default button drops its default mark when it
    // loses focus; the default button keeps it.
    button->setAutoDefault(false);
    button->setDefault(true);
    default_button_ = button;
}

void chain_tab_order(std::initializer_list<QWidget*> widgets) {
    QWidget* before = nullptr;
    for (QWidget* w : widgets) {
        // Links each widget to the one before it: (a,b), then (b,c), and so on. A list of one
        // widget sets nothing.
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

}  // namespace vestra::setup::widgets
