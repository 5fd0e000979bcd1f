/*
 * SetupMachine builds on TempMachine: it adds drive C and the tool folder, registers site 3 and
 * the COM+ entries, and points a setup::Tool at the machine and a RecordingDesktop.
 * RecordingDesktop turns each Desktop call into an entry in one of three vectors that tests
 * compare whole and clear between cases. write, read and params work on files in the tool folder
 * as raw bytes.
 */
#pragma once
// A machine prepared as the installer leaves it for the setup tool: the tool's
// folder C:\vestra with the site folder web, site 3, the COM+ application with
// the component and its role, and a desktop that records what the tool shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/complus/catalog.h"
#include "setup/desktop.h"
#include "support/temp_machine.h"

namespace vestra::testing {

// One message box as recorded. Defaulted == lets tests compare whole vectors of them.
struct Shown {
    std::string text;
    setup::Icon icon;
    bool operator==(const Shown&) const = default;
};

class RecordingDesktop : public setup::Desktop {
public:
    // Each message is appended in the order shown.
    void message(std::string_view text, setup::Icon icon) override { messages.push_back({std::string(text), icon}); }
    void open_site(setup::Window owner, std::string_view address) override {
        opened.push_back({owner, std::string(address)});
    }
    // show, hide and quit go into one list, so their order relative to each other is checked as
    // well.
    void show(setup::Window window) override { events.push_back("show " + name(window)); }
    void hide(setup::Window window) override { events.push_back("hide " + name(window)); }
    void quit() override { events.push_back("quit"); }

    // The window names that appear in events. A value outside the enum gives "".
    static std::string name(setup::Window window) {
        switch (window) {
            case setup::Window::load: return "LoadExe";
            case setup::Window::access: return "clientform";
            case setup::Window::wizard: return "softsetup";
        }
        return "";
    }

    std::vector<Shown> messages;
    std::vector<std::pair<setup::Window, std::string>> opened;
    std::vector<std::string> events;
};

// The application and component keys written to the COM+ catalog and to AppCLISID.ini.
inline constexpr const char* kApplicationKey = "{6A1E2F10-0000-4C3B-9D2E-0000000000A1}";
inline constexpr const char* kComponentKey = "{B2C3D4E5-1111-4A2B-8C3D-0000000000C1}";

class SetupMachine : public TempMachine {
protected:
    // TempMachine::SetUp must run first to create the machine. Drive C, the computer name and the
    // tool folder come next, then site 3 with the web folder.
    void SetUp() override {
        TempMachine::SetUp();
        machine->add_drive('c');
        machine->set_setting("computer_name", "NODE1");
        folder = win("C:\\vestra");
        std::filesystem::create_directories(folder / "web");
        // The tool's machine and folder are assigned here, after they exist, replacing what they
        // held when the member was built.
        tool.machine = machine;
        tool.folder = folder;
        add_site("3", "C:\\vestra\\web");
        // Adds application vestra_c with one component and the role VestraUsers, saving each
        // collection before the next is opened.
        platform::complus::Catalog catalog(*machine);
        auto applications = catalog.get_collection("Applications");
        auto& app = applications.add();
        app.set_value("ID", base::Variant(kApplicationKey));
        app.set_value("Name", base::Variant("vestra_c"));
        applications.save_changes();
        auto components = applications.get_collection("Components", kApplicationKey);
        components.add().set_value("CLSID", base::Variant(kComponentKey));
        components.save_changes();
        auto roles = applications.get_collection("Roles", kApplicationKey);
        roles.add().set_value("Name", base::Variant("VestraUsers"));
        roles.save_changes();
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes AppCLISID.ini as application, component, site and role joined by '&'. Passing another
    // component makes the file name a component that is not in the catalog.
    void params(const std::string& component = kComponentKey) {
        write("AppCLISID.ini", std::string(kApplicationKey) + "&" + component + "&3&VestraUsers");
    }

    RecordingDesktop desktop;
    std::filesystem::path folder;
    // The site address that open_site is expected to receive.
    setup::Tool tool{machine, {}, desktop, "http://site.example/"};
};

}  // namespace vestra::testing
