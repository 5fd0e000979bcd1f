#include "setup/widgets/form_parts.h"

#include <QCloseEvent>

#include "setup/widgets/style.h"

namespace vestra::setup::widgets {

PressableLineEdit::PressableLineEdit(const char* name, std::function<void()> on_press, QWidget* parent)
    : QLineEdit(parent), on_press_(std::move(on_press)) {
    setObjectName(name);
}

void PressableLineEdit::mousePressEvent(QMouseEvent* event) {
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
    QObject::connect(b, &QPushButton::clicked, std::move(on_click));
    return b;
}

FixedWindow::FixedWindow(const char* name, std::string_view caption, int width_twips, int height_twips,
                         std::function<void()> on_close)
    : on_close_(std::move(on_close)) {
    setObjectName(name);
    setWindowTitle(qt_text(caption));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(client_size(width_twips, height_twips, true));
}

void FixedWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    on_close_();
}

}  // namespace vestra::setup::widgets
