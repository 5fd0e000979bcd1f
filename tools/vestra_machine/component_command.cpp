// component install WINPATH [--build master|controlled]: a component folder on
// the machine, laid out as an installer lays it out, with its module registered.
#include <iostream>

#include "com/module.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/paths.h"
#include "platform/registry/class_registry.h"
#include "tools/vestra_machine/command.h"
#include "tools/vestra_machine/controlled_node.h"
#include "tools/vestra_machine/machine_folders.h"
#include "web/errors/error_pages.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::machine::Machine;

constexpr const char* kUsage = "usage: vestra-machine component install WINPATH [--build master|controlled]\n";

// Reason phrase for the three-digit status of a page name. Any other status, such as "500" or
// "502", gets "Internal Server Error".
std::string_view status_text(std::string_view status) {
    if (status == "400") return "Bad Request";
    if (status == "401") return "Unauthorized";
    if (status == "403") return "Forbidden";
    if (status == "404") return "Not Found";
    return "Internal Server Error";
}

// A short page of our own for a default page name: "403-4.htm" tells of 403.4.
std::string error_page(std::string_view name) {
    // Trace: "403-4.htm" gives stem "403-4", status "403", code "403.4" and title "HTTP 403.4
    // Forbidden". "404.htm" gives stem "404" and code "404". A name without a dot keeps its whole
    // text as stem, because find returns npos and substr then takes everything.
    const std::string_view stem = name.substr(0, name.find('.'));
    const std::string_view status = stem.substr(0, 3);
    std::string code(status);
    if (stem.size() > 4 && stem[3] == '-') code += "." + std::string(stem.substr(4));
    const std::string title = "HTTP " + code + " " + std::string(status_text(status));
    return "<html><head><title>" + title + "</title></head>\r\n<body><h1>" + title +
           "</h1><p>The server could not answer this request.</p></body></html>\r\n";
}

constexpr std::string_view kWelcomePage =
    "<html><head><title>Welcome</title></head>\r\n"
    "<body><h1>Welcome</h1><p>This site is ready for its content.</p></body></html>\r\n";

// The domain filter is no part of this system: the stand-in gives the filter that
// the first addfoldedomain registers a file to name, and says what belongs there.
constexpr std::string_view kFilterStandIn =
    "Stand-in for the ISAPI filter domain.dll, which is not part of this component.\r\n"
    "Put the real filter here (it reads SubDomain.ini beside it) for host names to reach their folders.\r\n";

// Pages and templates an operator may have edited are kept; programs are replaced.
void write_if_missing(Machine& machine, const std::string& path, std::string_view text) {
    // Only absent files are written, so a second install leaves edited pages alone, while
    // install_file copies are put down every time.
    if (!platform::fs::file_exists(machine, path)) platform::fs::replace_file(machine, path, text);
}

// Each folder is made before the files that go into it. Both builds get the module (mode 0755),
// the error pages, the welcome page, the isapi file and the archiver; only the controlled build
// goes on past the master return.
void lay_out(Machine& machine, const std::string& folder, bool master) {
    make_folders(machine, folder);
    const std::string module = master ? "vestra_m.so" : "vestra_c.so";
    // The source is a host path under the build-time VESTRA_COMPONENT_BUILD_DIR; the target is a
    // Windows path of the machine, joined with backslashes.
    install_file(machine, std::string(VESTRA_COMPONENT_BUILD_DIR) + "/" + module, folder + "\\" + module, 0755);

    make_folders(machine, folder + "\\siteerrorlist");
    // One page is written for each name web::errors::default_page_names gives, with its text made
    // by error_page.
    for (const std::string_view page : web::errors::default_page_names())
        write_if_missing(machine, folder + "\\siteerrorlist\\" + std::string(page), error_page(page));
    make_folders(machine, folder + "\\welcome\\default");
    write_if_missing(machine, folder + "\\welcome\\default\\index.htm", kWelcomePage);
    make_folders(machine, folder + "\\isapi");
    write_if_missing(machine, folder + "\\isapi\\domain.dll", kFilterStandIn);
    make_folders(machine, folder + "\\winrar");
    install_file(machine, VESTRA_ARCHIVER_FILE, folder + "\\winrar\\WinRAR.exe", 0755);

    // The master build stops here; the web folder and agentcfg belong to the controlled build
    // alone.
    if (master) return;
    make_folders(machine, folder + "\\web");
    // The tool is looked for on the host. When it has not been built, only a warning is printed
    // and the install goes on without it.
    if (platform::fs::host_file_exists(VESTRA_SETUP_TOOL_FILE)) {
        install_file(machine, VESTRA_SETUP_TOOL_FILE, folder + "\\agentcfg", 0755);
    } else {
        // The rest of the folder serves the controlled build without the tool.
        std::cerr << "vestra-machine: the setup tool is not built (" << VESTRA_SETUP_TOOL_FILE
                  << "); build the agentcfg target and install again to put it beside the module\n";
    }
}

int component(const std::vector<std::string>& args) {
    // Accepted words are ["install", WINPATH] or ["install", WINPATH, "--build",
    // "master"|"controlled"]. Three words, another first word, or an unknown build all print usage
    // and return 2.
    const bool build_given = args.size() == 4 && args[2] == "--build";
    if (!(args.size() == 2 || build_given) || args[0] != "install" ||
        (build_given && args[3] != "master" && args[3] != "controlled")) {
        std::cerr << kUsage;
        return 2;
    }
    // Master unless "--build controlled" was given.
    const bool master = !build_given || args[3] == "master";
    auto machine = Machine::open_default();
    const auto folder = machine_folder(*machine, args[1]);
    // An empty result from machine_folder ends the command with status 2 before anything is laid
    // out.
    if (!folder) return 2;
    lay_out(*machine, *folder, master);

    // The module is called through its host path, so that the host process can load it and run its
    // registration export.
    const auto module = platform::fs::host_path(*machine, *folder + (master ? "\\vestra_m.so" : "\\vestra_c.so"));
    const com::HResult registered = platform::registry::call_module_export(module->string(), com::kRegisterServer);
    // A failed registration returns 1 before set_up_controlled_node runs, so no COM+ application
    // or site is made for a module whose class is not registered.
    if (registered != com::s_ok) {
        std::cerr << "vestra-machine: error " << registered << ": DllRegisterServer failed\n";
        return 1;
    }
    // Only the controlled build gets its COM+ application, site and AppCLISID.ini; the folder path
    // is printed last, on success.
    if (!master) set_up_controlled_node(*machine, *folder);
    std::cout << *folder << "\n";
    return 0;
}

const CommandRegistrar registrar{
    {"component",
     "  component install WINPATH [--build master|controlled]\n"
     "                               make the component folder WINPATH (a Windows path of the machine,\n"
     "                               e.g. 'C:\\vestra'): the module of the build (default master),\n"
     "                               registered; siteerrorlist with every default error page; welcome\\default;\n"
     "                               isapi with a stand-in domain.dll (the real filter is not part of this\n"
     "                               component); winrar\\WinRAR.exe (see archiver). For controlled also web, the\n"
     "                               setup tool agentcfg, the COM+ application vestra_c holding vestra_c.host\n"
     "                               with the role VestraPageUsers, the controlled IIS site (the first free\n"
     "                               number from 100000, root WINPATH\\web, binding :999:) and AppCLISID.ini\n"
     "                               naming them, which agentcfg reads. Run again, it replaces the module,\n"
     "                               archiver and tool and keeps pages, templates, domain.dll, and the\n"
     "                               application and site that AppCLISID.ini names",
     &component}};

}  // namespace
}  // namespace vestra::tools::machine_cli
