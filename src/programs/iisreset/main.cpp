// iisreset.exe stand-in: records the restart of the IIS services, or the reboot
// of the computer, that it was asked for in the machine that started it
// ($VESTRA_MACHINE). The emulated web service restarts with every site and pool
// in the state it had; the host is never touched.
#include <cctype>
#include <iostream>
#include <string>

#include "base/error.h"
#include "platform/machine/machine.h"
#include "platform/metabase/restarts.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = "restart";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = lower(argv[i]);
        if (arg == "/restart") kind = "restart";
        else if (arg == "/reboot") kind = "reboot";
        else if (arg == "/noforce") continue;
        else {
            std::cerr << "usage: iisreset [/restart | /reboot] [/noforce]\n";
            return 1;
        }
    }
    try {
        auto machine = vestra::platform::machine::Machine::open_default();
        vestra::platform::metabase::record_restart(*machine, kind);
    } catch (const vestra::base::Error& e) {
        std::cerr << "iisreset: " << e.description() << "\n";
        return 1;
    }
    std::cout << (kind == "reboot" ? "The computer is being restarted.\n" : "Internet services successfully restarted\n");
    return 0;
}
