// agentcfg: prepares a controlled server and writes its access file. It works on
// the emulated machine named by VESTRA_MACHINE; its own folder is the folder of
// its executable (the component folder).
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "setup/texts.h"
#include "setup/widgets/setup_windows.h"
#include "setup/widgets/style.h"
#include "vestra_build_config.h"

namespace {

// Qt's messages while the window system opens: held back, since a failure to
// open it is fatal in Qt (an abort after several lines), and printed afterwards.
std::vector<QString> held_messages;

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs("agentcfg: needs a display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", stderr);
        std::_Exit(1);
    }
    held_messages.push_back(qFormatLogMessage(type, context, text));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vestra::setup;
    qInstallMessageHandler(hold_message);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString& held : held_messages) std::fprintf(stderr, "%s\n", held.toLocal8Bit().constData());
    QApplication::setStyle(new widgets::StarPasswordStyle);
    QApplication::setFont(widgets::tool_font());
    std::shared_ptr<vestra::platform::machine::Machine> machine;
    try {
        machine = vestra::platform::machine::Machine::open_default();
    } catch (const vestra::base::Error& e) {
        QMessageBox::critical(nullptr, widgets::qt_text(texts::kMessageTitle),
                              widgets::qt_text("错误号: " + std::to_string(e.number()) + "\n" + e.description()));
        return 1;
    }
    widgets::SetupWindows windows(machine, QCoreApplication::applicationDirPath().toStdString(), VESTRA_PRODUCT_SITE);
    windows.start();
    return QApplication::exec();
}
