/*
 * Supplies the setup tool's shared look: a proxy style that masks password fields, twip sizes
 * turned into a window's client area in pixels, the tool font and UTF-8 text for Qt.
 */
#include "setup/widgets/style.h"

namespace vestra::setup::widgets {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kBorder = 3;    // each side of a fixed single border
constexpr int kCaption = 26;  // the caption bar

}  // namespace

int StarPasswordStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* data) const {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    // A delay of 0 masks each character at once instead of showing the last one typed for a
    // moment.
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

QSize client_size(int width_twips, int height_twips, bool framed) {
    const int width = width_twips / kTwipsPerPixel;
    const int height = height_twips / kTwipsPerPixel;
    if (!framed) return {width, height};
    // For example 4875 by 2880 twips, framed, gives 325 - 6 = 319 by 192 - 6 - 26 = 160 pixels;
    // both divisions truncate.
    return {width - 2 * kBorder, height - 2 * kBorder - kCaption};
}

QFont tool_font() {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    return font;
}

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace vestra::setup::widgets
