/*
 * Builds the borderless start-up window, with its loading text over a painted blue gradient, and
 * drives Startup from a 100 ms timer. Each timeout calls Startup::timer and stops the timer once
 * Startup reports it disabled. Startup disables it on its first call.
 */
#include "setup/widgets/load_window.h"

#include <QLinearGradient>
#include <QPainter>

#include "setup/texts.h"
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {
namespace {
constexpr int kTimerMilliseconds = 100;
}

LoadWindow::LoadWindow(Startup& startup) : startup_(startup), label_(new QLabel(this)) {
    setObjectName("LoadExe");
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setFixedSize(client_size(4110, 870, false));
    label_->setObjectName("Label1");
    label_->setText(qt_text(texts::kLoading));
    label_->setWordWrap(true);
    // The transparent label lets the gradient from paintEvent show behind the white text.
    label_->setAttribute(Qt::WA_TranslucentBackground);
    label_->setStyleSheet("color: white; background: transparent;");
    // Insets the label by 12 px left and right and 6 px top and bottom.
    label_->setGeometry(rect().adjusted(12, 6, -12, -6));
    timer_.setInterval(kTimerMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        startup_.timer();
        if (!startup_.timer_enabled()) timer_.stop();
    });
    timer_.start();
}

// The background picture: a plain gradient in the product's blue.
void LoadWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x2d, 0x6c, 0xb5));
    gradient.setColorAt(1, QColor(0x12, 0x3a, 0x6e));
    painter.fillRect(rect(), gradient);
}

}  // namespace vestra::setup::widgets
