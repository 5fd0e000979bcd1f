/*
 * Runs vestra-machine "node PATH" in a child process to print one metabase node: its path and
 * class, its properties and its children. The tests first build nodes through the metabase API and
 * then inspect the text the tool prints. They check that passwords are masked and that each list
 * entry gets its own indented line. They also check that control characters are escaped so a value
 * cannot forge a line, and that a missing node or a missing argument gives an error status.
 */
#include <gtest/gtest.h>

#include "platform/metabase/metabase.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;

class NodeCommand : public TempMachine {
protected:
    Finished tool(const std::vector<std::string>& args) {
        // No subcommand is added here, so each test passes the command name as its first argument.
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
};

TEST_F(NodeCommand, ShowsPropertiesWithSecretsMaskedAndChildren) {
    // The node is built and committed with set_info through the metabase API before the child
    // process reads it.
    auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "7");
    site.put("AnonymousUserName", "alice");
    site.put("AnonymousUserPass", "s3cret-word");
    site.put("ServerBindings", metabase::List{"1.2.3.4:80:alice.example.com", ":80:www.example.com"});
    site.set_info();
    site.create("IIsWebVirtualDir", "ROOT").set_info();

    // A path relative to the server and a full path with lower-case "w3svc" must both resolve to
    // the same node, printed in its canonical form.
    for (const char* path : {"W3SVC/7", "IIS://127.0.0.1/w3svc/7"}) {
        const Finished out = tool({"node", path});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_NE(out.out.find("IIS://127.0.0.1/W3SVC/7  (IIsWebServer)"), std::string::npos) << out.out;
        EXPECT_NE(out.out.find("AnonymousUserName: alice"), std::string::npos);
        EXPECT_NE(out.out.find("AnonymousUserPass: ********"), std::string::npos);
        // The secret must not appear anywhere in the output, masked or otherwise.
        EXPECT_EQ(out.out.find("s3cret-word"), std::string::npos);
        // List values are printed one entry per line, each indented six spaces.
        EXPECT_NE(out.out.find("      1.2.3.4:80:alice.example.com\n      :80:www.example.com\n"), std::string::npos);
        EXPECT_NE(out.out.find("  ROOT  (IIsWebVirtualDir)"), std::string::npos);
    }
    const Finished pool = tool({"node", "W3SVC/AppPools/DefaultAppPool"});
    // A node that has no children says so instead of printing nothing.
    EXPECT_NE(pool.out.find("children: none"), std::string::npos) << pool.out;
}

TEST_F(NodeCommand, EmptyEntriesAndControlCharactersStayReadable) {
    add_site("7", "C:\\www\\a\\web");
    auto root = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/7/ROOT");
    // The list holds an empty entry and an entry with CR, LF and a 0x01 byte, which tests how each
    // is shown.
    root.put("ScriptMaps", metabase::List{".a,x", "", "b\r\nc\x01"});
    // A single text cannot forge a line of its own either.
    root.put("AppFriendlyName", "app\r\n  AccessRead: True\x1b[0m");
    root.put_ex(metabase::kUpdate, "MimeMap", metabase::MimeMap{{"", "text/plain"}});
    root.set_info();
    const Finished out = tool({"node", "W3SVC/7/ROOT"});
    ASSERT_EQ(out.status, 0) << out.err;
    // The empty entry is shown as a pair of quotes, and control bytes are shown as \r, \n and \xNN
    // escapes.
    EXPECT_NE(out.out.find("  ScriptMaps:\n      .a,x\n      \"\"\n      b\\r\\nc\\x01\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("  MimeMap:\n      \"\"  text/plain\n"), std::string::npos) << out.out;
    // Because the CR and LF are escaped, the fake "AccessRead" stays inside the one
    // AppFriendlyName line.
    EXPECT_NE(out.out.find("  AppFriendlyName: app\\r\\n  AccessRead: True\\x1b[0m\n"), std::string::npos) << out.out;
    // No raw carriage return may reach the output.
    EXPECT_EQ(out.out.find("\r"), std::string::npos) << out.out;
}

TEST_F(NodeCommand, AMissingNodeIsAnError) {
    const Finished out = tool({"node", "W3SVC/99"});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("path not found"), std::string::npos) << out.err;
    // Leaving out PATH is a usage error (status 2), which differs from the status 1 of a path that
    // is not found.
    EXPECT_EQ(tool({"node"}).status, 2);
}

TEST_F(NodeCommand, HelpNamesTheCommands) {
    const Finished help = tool({"--help"});
    EXPECT_NE(help.out.find("node PATH"), std::string::npos);
    EXPECT_NE(help.out.find("restarts"), std::string::npos);
}

}  // namespace
}  // namespace vestra::testing
