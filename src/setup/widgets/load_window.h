#pragma once
// LoadExe: borderless, not in the task bar, centred; its timer fires once.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "setup/startup.h"

namespace vestra::setup::widgets {

class LoadWindow : public QWidget {
public:
    explicit LoadWindow(Startup& startup);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Startup& startup_;
    QLabel* label_;
    QTimer timer_;
};

}  // namespace vestra::setup::widgets
