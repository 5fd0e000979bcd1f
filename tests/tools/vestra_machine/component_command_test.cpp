/*
 * Tests vestra-machine's component and archiver install commands on the test's machine, then
 * drives the installed master through vestractl as the panel's calls do. Results are checked in
 * the machine itself: its files, class registry, COM+ catalog and metabase, besides the tools'
 * output and exit statuses. create_demo_site needs a master installed first, and the error-row and
 * filter checks read files that the install put in place.
 */
#include <gtest/gtest.h>

#include "platform/complus/catalog.h"
#include "platform/fs/files.h"
#include "platform/metabase/metabase.h"
#include "platform/registry/class_registry.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

class ComponentCommand : public TempMachine {
protected:
    // Both tools get the same VESTRA_MACHINE, so what one installs the other sees.
    std::vector<std::string> env() const { return {"VESTRA_MACHINE=" + machine->root().string()}; }
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, env());
    }
    Finished master(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestractl", "vestra_m.host"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, env());
    }
    // Checks a Windows path on the emulated machine, not a path of the host.
    bool file(const std::string& windows_path) { return platform::fs::file_exists(*machine, windows_path); }
    // The panel's first site on an installed master: site 1, account demo, root C:\www\demo\web.
    void create_demo_site() {
        // The root folder C:\www is set first, and createsite names it again; "1\n" is the printed
        // answer the test takes as success.
        ASSERT_EQ(master({"creatsitepath", "C:\\www"}).out, "1\n");
        const Finished created = master({"createsite", "1", "1", "demo", "Site-Pa55", "", "", "demo.cn", "example.com",
                                         "", "100", "512", "50", "C:\\www", "1", "", "", "", "1", "0", "", "4", "", "",
                                         "Users", "1", "default"});
        ASSERT_EQ(created.out, "1\n") << created.err;
    }
};

// A fresh machine, the install command, and the panel's first calls: the site gets
// the welcome template and its error rows name pages that are there.
TEST_F(ComponentCommand, InstalledMasterServesCreatesiteAndSeterrWithWindowsPaths) {
    const Finished installed = tool({"component", "install", "C:\\vestra"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    // The install prints the folder it installed to, in Windows form.
    EXPECT_EQ(installed.out, "C:\\vestra\n");
    EXPECT_TRUE(file("C:\\vestra\\vestra_m.so"));
    EXPECT_TRUE(file("C:\\vestra\\winrar\\WinRAR.exe"));
    EXPECT_TRUE(file("C:\\vestra\\welcome\\default\\index.htm"));
    const auto registered = platform::registry::find_class(*machine, "vestra_m.host");
    ASSERT_TRUE(registered);
    // The registry holds the host path of the module, which win() gives for the Windows path.
    EXPECT_EQ(registered->module_path, win("C:\\vestra\\vestra_m.so").string());

    ASSERT_NO_FATAL_FAILURE(create_demo_site());
    EXPECT_TRUE(file("C:\\www\\demo\\web\\index.htm"));

    // Every value after the site number is empty; the rows checked below are what the site gets
    // then.
    const Finished set = master({"seterr", "1", "", "", "", "", "", ""});
    ASSERT_EQ(set.out, "1\n") << set.err;
    const auto rows = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/1/ROOT").get("HttpErrors").list();
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows[0], "400,0,FILE,C:\\vestra\\siteerrorlist\\400.htm");
    for (const std::string& row : rows) {
        // Six is the length of ",FILE,", so the first row gives "C:\vestra\siteerrorlist\400.htm".
        const std::string page = row.substr(row.find(",FILE,") + 6);
        EXPECT_TRUE(file(page)) << page;
        // Each page's title names the status at the start of its row: row "400,0,FILE,..." needs
        // "<title>HTTP 400".
        EXPECT_NE(platform::fs::read_file(*machine, page).find("<title>HTTP " + row.substr(0, 3)), std::string::npos)
            << page;
    }
}

// The first mapping of a host name to a sub-folder makes the map and registers the
// filter by a file that is there; later ones add to the map, and one is removed again.
TEST_F(ComponentCommand, InstalledFolderMapsHostNamesToSubFolders) {
    ASSERT_EQ(tool({"component", "install", "C:\\vestra"}).status, 0);
    EXPECT_TRUE(file("C:\\vestra\\isapi\\domain.dll"));
    ASSERT_NO_FATAL_FAILURE(create_demo_site());
    // The sub-folders are made through their host paths, so the mappings point at folders that
    // exist.
    for (const char* sub : {"blog", "shop"})
        std::filesystem::create_directories(win("C:\\www\\demo\\web") / sub);

    EXPECT_EQ(master({"addfoldedomain", "1", "blog", "", "blog.demo.cn"}).out, "1\n");
    // The filter node exists only after the first mapping above.
    const std::string filter =
        platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/Filters/domain").get("FilterPath").text();
    EXPECT_EQ(filter, "C:\\vestra\\isapi\\domain.dll");
    EXPECT_TRUE(file(filter));
    EXPECT_EQ(master({"addfoldedomain", "1", "shop", "", "shop.demo.cn"}).out, "1\n");
    // Both host names go into one map file on the machine.
    const std::string map = platform::fs::read_file(*machine, "C:\\vestra\\isapi\\SubDomain.ini");
    EXPECT_NE(map.find("blog.demo.cn"), std::string::npos) << map;
    EXPECT_NE(map.find("shop.demo.cn"), std::string::npos) << map;

    EXPECT_EQ(master({"delfoldedomain", "1", "blog", "blog.demo.cn"}).out, "1\n");
    // Removing a mapping takes it out of the map file and out of the master's own domain listing.
    EXPECT_EQ(platform::fs::read_file(*machine, "C:\\vestra\\isapi\\SubDomain.ini").find("blog.demo.cn"),
              std::string::npos);
    EXPECT_EQ(master({"listalldomain", "1", "1"}).out.find("blog.demo.cn"), std::string::npos);
}

TEST_F(ComponentCommand, ControlledFolderHoldsItsSiteFolderAndTheSetupTool) {
    // The folder is given with a lower-case drive, forward slashes and a blank; the checks below
    // find the installed files under the backslash form.
    const Finished installed = tool({"component", "install", "c:/Vestra C", "--build", "controlled"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(file("C:\\Vestra C\\vestra_c.so"));
    EXPECT_TRUE(platform::fs::folder_exists(*machine, "C:\\Vestra C\\web"));
    EXPECT_TRUE(file("C:\\Vestra C\\agentcfg"));
    EXPECT_TRUE(file("C:\\Vestra C\\siteerrorlist\\500-12.htm"));
    // The controlled build installs and registers only its own module and class.
    EXPECT_FALSE(file("C:\\Vestra C\\vestra_m.so"));
    const auto registered = platform::registry::find_class(*machine, "vestra_c.host");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->module_path, win("C:\\Vestra C\\vestra_c.so").string());
    EXPECT_FALSE(platform::registry::find_class(*machine, "vestra_m.host"));
}

// What the installer leaves for the setup tool: AppCLISID.ini naming the COM+
// application that holds vestra_c.host with its role, and the site served from
// the folder's web. Installing again makes no second application or site and
// keeps what the tool set on the site.
TEST_F(ComponentCommand, ControlledInstallLeavesWhatTheSetupToolReads) {
    ASSERT_EQ(tool({"component", "install", "C:\\vestra", "--build", "controlled"}).status, 0);
    EXPECT_TRUE(file("C:\\vestra\\isapi\\domain.dll"));
    // The file holds four fields joined by '&': application, component class id, site number and
    // role.
    const std::string params = platform::fs::read_file(*machine, "C:\\vestra\\AppCLISID.ini");
    std::vector<std::string> fields;
    std::string rest = params;
    // Each of the first three fields must end at '&', so a file with fewer than three fails the
    // test here; what is left after the third is the role.
    for (int i = 0; i < 3; ++i) {
        const size_t end = rest.find('&');
        ASSERT_NE(end, std::string::npos) << params;
        fields.push_back(rest.substr(0, end));
        rest.erase(0, end + 1);
    }
    fields.push_back(rest);
    // std::tie gives references, so the four names read the vector's fields directly.
    const auto& [application, component, site, role] = std::tie(fields[0], fields[1], fields[2], fields[3]);
    EXPECT_EQ(component, platform::registry::find_class(*machine, "vestra_c.host")->clsid);
    EXPECT_EQ(role, "VestraPageUsers");
    // The whole file is one line with no line ending.
    EXPECT_EQ(params.find_first_of("\r\n"), std::string::npos);

    platform::complus::Catalog catalog(*machine);
    auto applications = catalog.get_collection("Applications");
    applications.populate();
    // There is exactly one application, and its key is the one the file names.
    ASSERT_EQ(applications.items().size(), 1u);
    EXPECT_EQ(applications.items()[0].key(), application);
    auto components = applications.get_collection("Components", application);
    components.populate();
    ASSERT_EQ(components.items().size(), 1u);
    EXPECT_EQ(components.items()[0].key(), component);
    auto roles = applications.get_collection("Roles", application);
    roles.populate();
    ASSERT_EQ(roles.items().size(), 1u);
    EXPECT_EQ(roles.items()[0].name(), role);

    auto node = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + site);
    // The site number comes from the file and must be at least 100000.
    EXPECT_GE(std::stoul(site), 100000u);
    EXPECT_EQ(platform::metabase::bind(*machine, node.path() + "/ROOT").get("Path").text(), "C:\\vestra\\web");
    EXPECT_EQ(node.get("ServerState").number(), 2);

    // A binding set as the setup tool would set one, so that the second install can be seen to
    // keep it.
    node.put("ServerBindings", platform::metabase::List{"10.0.0.5:8080:"});
    node.set_info();
    ASSERT_EQ(tool({"component", "install", "C:\\vestra", "--build", "controlled"}).status, 0);
    EXPECT_EQ(platform::fs::read_file(*machine, "C:\\vestra\\AppCLISID.ini"), params);
    // The collection is populated again to read the catalog as the second install left it.
    applications.populate();
    EXPECT_EQ(applications.items().size(), 1u);
    size_t sites = 0;
    // Site nodes are counted by class, so other children of W3SVC do not count.
    for (auto& child : platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").children())
        sites += child.class_name() == "IIsWebServer";
    EXPECT_EQ(sites, 1u);
    EXPECT_EQ(platform::metabase::bind(*machine, node.path()).get("ServerBindings").list(),
              platform::metabase::List{"10.0.0.5:8080:"});
}

// A folder that is no Windows path of the machine is refused: nothing is made,
// least of all a folder of that name where the caller stands.
TEST_F(ComponentCommand, FoldersOffTheMachineAreRefused) {
    // None is a full Windows path on the machine: a bare name, a drive alone, a drive-relative
    // name, a UNC share, a host path, another drive letter, an empty string and one that climbs
    // above the root.
    const std::vector<std::string> refused = {"vestra", "C:", "C:vestra", "\\\\server\\share\\vestra",
                                              "/tmp/vestra", "Q:\\vestra", "", "C:\\..\\.."};
    for (const std::string& folder : refused) {
        for (const auto& args : std::vector<std::vector<std::string>>{{"component", "install", folder},
                                                                      {"archiver", "install", folder}}) {
            const Finished f = tool(args);
            EXPECT_EQ(f.status, 2) << args[0] << " '" << folder << "' " << f.err;
            // The empty folder is skipped because the current directory itself exists, and the
            // host path because appending an absolute path replaces the current directory.
            if (!folder.empty() && folder[0] != '/') {
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / folder)) << folder;
            }
        }
    }
    // No refused install registered the master class.
    EXPECT_FALSE(platform::registry::find_class(*machine, "vestra_m.host"));
    // An unknown build name is refused with the same status 2, and no folder is made for it.
    const Finished wrong_build = tool({"component", "install", "C:\\vestra", "--build", "both"});
    EXPECT_EQ(wrong_build.status, 2);
    EXPECT_FALSE(platform::fs::folder_exists(*machine, "C:\\vestra"));
}

// Installing again brings the programs up to date and keeps what an operator edited.
TEST_F(ComponentCommand, InstallingAgainKeepsEditedPages) {
    ASSERT_EQ(tool({"component", "install", "C:\\vestra"}).status, 0);
    // One error page is edited and one installed program is replaced, to tell the two kinds apart
    // on reinstall.
    platform::fs::replace_file(*machine, "C:\\vestra\\siteerrorlist\\404b.htm", "our own 404");
    platform::fs::replace_file(*machine, "C:\\vestra\\winrar\\WinRAR.exe", "stale");
    ASSERT_EQ(tool({"component", "install", "C:\\vestra"}).status, 0);
    EXPECT_EQ(platform::fs::read_file(*machine, "C:\\vestra\\siteerrorlist\\404b.htm"), "our own 404");
    // The program is written again while the edited page is left as it was.
    EXPECT_NE(platform::fs::read_file(*machine, "C:\\vestra\\winrar\\WinRAR.exe"), "stale");
}

TEST_F(ComponentCommand, ArchiverGoesIntoTheMachinesFolder) {
    const Finished f = tool({"archiver", "install", "C:\\vestra"});
    ASSERT_EQ(f.status, 0) << f.err;
    // The archiver install prints the path of the installed executable.
    EXPECT_EQ(f.out, "C:\\vestra\\winrar\\WinRAR.exe\n");
    EXPECT_TRUE(file("C:\\vestra\\winrar\\WinRAR.exe"));
}

}  // namespace
}  // namespace vestra::testing
