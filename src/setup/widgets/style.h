#pragma once
// The look the setup tool shares: password fields masked with "*", sizes given
// in twips (15 to a pixel), a font that has the Chinese texts.
#include <QFont>
#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <string_view>

namespace vestra::setup::widgets {

// Password fields show "*" for each character, whatever the platform style shows.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;
};

// The client area of a window whose outer size is given in twips, without its
// border and caption when it has them.
QSize client_size(int width_twips, int height_twips, bool framed);
// The tool's font: a CJK face, 9 points.
QFont tool_font();
QString qt_text(std::string_view utf8);

}  // namespace vestra::setup::widgets
