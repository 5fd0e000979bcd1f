#pragma once
// Pieces the two framed windows share: a text box that reports mouse presses,
// the red note label, the window's fixed frame, its default button and its
// closing rule.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace vestra::setup::widgets {

// A text box of one line, as on Windows: an edit that would bring in a line
// break (a paste, a drop) keeps the inserted text up to the break.
class SingleLineEdit : public QLineEdit {
public:
    SingleLineEdit(const char* name, QWidget* parent);

private:
    void cut_at_line_break(const QString& edited);
    QString held_;  // the text before the edit
};

class PressableLineEdit : public SingleLineEdit {
public:
    PressableLineEdit(const char* name, std::function<void()> on_press, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_press_;
};

QLabel* note_label(const char* name, std::string_view text, QWidget* parent);
QPushButton* button(const char* name, std::string_view text, std::function<void()> on_click, QWidget* parent);

// A window with a fixed single border, a minimise button and no maximise
// button; closing it by its close box runs `on_close` (the program ends).
// Enter or keypad Enter in any field presses its default button, as in a
// dialog; a focused button takes Enter itself.
class FixedWindow : public QWidget {
public:
    FixedWindow(const char* name, std::string_view caption, int width_twips, int height_twips,
                std::function<void()> on_close);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void set_default_button(QPushButton* button);

private:
    std::function<void()> on_close_;
    QPushButton* default_button_ = nullptr;
};

// Tab runs through the widgets in this order.
void chain_tab_order(std::initializer_list<QWidget*> widgets);

}  // namespace vestra::setup::widgets
