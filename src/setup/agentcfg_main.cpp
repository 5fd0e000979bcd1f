// agentcfg: prepares a controlled server and writes its access file. It works on
// the emulated machine named by VESTRA_MACHINE; its own folder is the folder of
// its executable (the component folder).
#include <QApplication>
#include <QMessageBox>

#include "setup/texts.h"
#include "setup/widgets/setup_windows.h"
#include "setup/widgets/style.h"
#include "vestra_build_config.h"

int main(int argc, char** argv) {
    using namespace vestra::setup;
    QApplication app(argc, argv);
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
