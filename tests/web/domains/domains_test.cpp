// Host names of a site (bindings) and host names mapped to sub-folders through
// SubDomain.ini.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/codepage.h"
#include "host/host_object.h"
#include "platform/metabase/restarts.h"
#include "web/sites/provisioning/site_fixture.h"

namespace vestra::testing {
namespace {

// SetUp creates site 12, whose only binding is ":80:bob.example.com"; the tests change its
// bindings and the SubDomain.ini map in the component's isapi folder.
class Domains : public SiteMachine {
protected:
    void SetUp() override {
        SiteMachine::SetUp();
        // Installed on the machine's drive: the filter is named by its Windows path.
        component = win("C:\\vestra");
        std::filesystem::create_directories(component / "isapi");
        // The host is made after component is set, as the off-drive test does again after it
        // changes component.
        host = make_host();
        ASSERT_EQ(create({{"ifid", "12"}}), "12");
    }
    metabase::List bindings(const std::string& number = "12") { return prop(site(number), "ServerBindings").list(); }
    void set_bindings(const metabase::List& list) {
        auto node = metabase::bind(*machine, site("12"));
        node.put("ServerBindings", list);
        node.set_info();
    }
    // Reads the map in binary so CRLF endings survive; a missing file gives an empty string.
    std::string map_bytes() {
        std::ifstream in(component / "isapi" / "SubDomain.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // iisreset.exe runs on its own: wait until it has recorded its restart.
    size_t restarts_seen(size_t wanted, int tries = 500) {
        // Polls every 10 ms, about 5 s at the default 500 tries, and returns the count it has,
        // even if that is below wanted.
        for (int i = 0; i < tries && platform::metabase::list_restarts(*machine).size() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return platform::metabase::list_restarts(*machine).size();
    }
    void write_map(const std::string& bytes) {
        // Written in binary so the exact bytes, line ends included, reach the file.
        std::ofstream(component / "isapi" / "SubDomain.ini", std::ios::binary) << bytes;
    }
    std::string add(const char* folder, const char* domain, const char* ifid = "12") {
        // The third argument is left empty; any binding text placed there is refused, as another
        // test shows.
        return text_of(call("addfoldedomain", {ifid, folder, "", domain}));
    }
};

// Brackets each element so empty entries stay visible, for example "[a.cn][][]".
std::string list_text(const Variant& v) {
    if (!v.is<base::Array>()) return "not an array: " + base::to_text(v);
    std::string out;
    for (const Variant& e : v.get<base::Array>()) out += "[" + base::to_text(e) + "]";
    return out;
}

TEST_F(Domains, Listings) {
    set_bindings({"1.2.3.4:80:a.cn", ":81:", "odd", "1.2.3.4:80:b.cn"});
    // With "" or 1 only the host name of each binding is given, so ":81:" and "odd" give empty
    // entries; with "2" whole bindings are given.
    EXPECT_EQ(list_text(call("listdomain", {"12", ""}).value), "[a.cn][][][b.cn]");
    EXPECT_EQ(list_text(call("listdomain", {"12", int16_t{1}}).value), "[a.cn][][][b.cn]");
    EXPECT_EQ(list_text(call("listdomain", {"12", "2"}).value), "[1.2.3.4:80:a.cn][:81:][odd][1.2.3.4:80:b.cn]");
    // listalldomain joins the same values into one text, each preceded by "|".
    EXPECT_EQ(text_of(call("listalldomain", {"12", "1"})), "|a.cn||b.cn");
    EXPECT_EQ(text_of(call("listalldomain", {"12", "2"})), "|1.2.3.4:80:a.cn|:81:|odd|1.2.3.4:80:b.cn");
    set_bindings({});
    // An empty binding list gives an empty value from listalldomain and an empty array from
    // listdomain.
    EXPECT_TRUE(call("listalldomain", {"12", ""}).value.is_empty());
    EXPECT_EQ(list_text(call("listdomain", {"12", ""}).value), "");
    // An unknown site, a path below a site and an empty id all give -701100.
    for (const char* member : {"listdomain", "listalldomain"})
        for (const Variant& ifid : {Variant("99"), Variant("12/ROOT"), Variant("")})
            EXPECT_EQ(text_of(call(member, {ifid, ""})), "-701100") << member;
}

TEST_F(Domains, AddDomain) {
    const struct {
        const char* ifid;
        const char* idip;
        const char* port;
        const char* domain;
        const char* result;
    } cases[] = {
        {"12", "", "", "x.cn", "1"},
        {"12", "", "", "x.cn", "-601101"},
        {"12", "", "80", "x.cn", "-601101"},
        {"12", "10.0.0.1", "", "x.cn", "1"},
        {"12", "", "8080", "X.CN", "1"},
        {"12", "", "", "x_y.cn", "-601235"},
        {"99", "", "", "x y", "-601235"},  // the name is checked before the site
        {"99", "", "", "y.cn", "-601100"},
        // Only an address and a port: no host name or line break smuggled past the name check.
        {"12", "", "80:evil.com", "p.com", "-601235"},
        {"12", "evil.com", "", "p.com", "-601235"},
        {"12", "1.2.3.4:81", "", "p.com", "-601235"},
        {"12", "1.2.3.4\r\n", "", "p.com", "-601235"},
        {"12", "", "80\r\n", "p.com", "-601235"},
        {"99", "", "abc", "p.com", "-601235"},
        {"12", "", "-1", "p.com", "-601235"},
        {"12", "", "0", "p.com", "-601235"},
        {"12", "", "65536", "p.com", "-601235"},
        {"12", "", "99999", "p.com", "-601235"},
        {"12", "", " 80", "p.com", "-601235"},
        {"12", "", "8.5", "p.com", "-601235"},
        {"12", "::1", "65535", "p.com", "1"},
        {"12", "", "080", "p.com", "1"},  // stored as its number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ifid) + " " + c.idip + ":" + c.port + ":" + c.domain);
        // An empty port counts as 80, so ":80:x.cn" already exists; another address or another
        // port makes a new binding. Bad ports and hosts smuggled into the address or port give
        // -601235, and "080" is stored as 80.
        EXPECT_EQ(text_of(call("AddDomain", {c.ifid, c.idip, c.port, c.domain})), c.result);
    }
    // A port given as a number counts as its digits.
    EXPECT_EQ(text_of(call("AddDomain", {"12", "", int32_t{81}, "n.cn"})), "1");
    EXPECT_EQ(text_of(call("AddDomain", {"12", "", int32_t{70000}, "n.cn"})), "-601235");
    // The accepted bindings are appended in call order, after the site's own binding.
    EXPECT_EQ(bindings(), (metabase::List{":80:bob.example.com", ":80:x.cn", "10.0.0.1:80:x.cn", ":8080:X.CN",
                                          "::1:65535:p.com", ":80:p.com", ":81:n.cn"}));
}

TEST_F(Domains, DelDomainRemovesEveryBindingOfTheName) {
    // deldomain matches the host name of the binding exactly, at any address or port, but with
    // case, so ":80:X.cn" is kept.
    set_bindings({":80:a.cn", "1.2.3.4:81:x.cn", ":80:b.cn", ":80:x.cn", ":80:X.cn"});
    EXPECT_EQ(text_of(call("deldomain", {"12", "x.cn"})), "1");
    EXPECT_EQ(bindings(), (metabase::List{":80:a.cn", ":80:b.cn", ":80:X.cn"}));
    // A name that no binding carries still gives 1, and the list does not change.
    EXPECT_EQ(text_of(call("deldomain", {"12", "none.cn"})), "1");
    EXPECT_EQ(bindings(), (metabase::List{":80:a.cn", ":80:b.cn", ":80:X.cn"}));
    EXPECT_EQ(text_of(call("deldomain", {"99", "a.cn"})), "-601100");
}

// Each call reads the bindings, adds or removes one and writes them back: without
// one hold over the steps, one process's write drops the other's bindings.
TEST_F(Domains, ProcessesAddingAndRemovingAtOnceLoseNoBinding) {
    constexpr int per_child = 12;
    // Three child processes each add 12 names and remove the odd-numbered ones again, so only the
    // even names should remain.
    ASSERT_TRUE(run_children(3, [&](host::HostObject& host, int child) {
        for (int i = 0; i < per_child; ++i) {
            const std::string name = "c" + std::to_string(child) + "-" + std::to_string(i) + ".cn";
            std::vector<Variant> add{Variant("12"), Variant(""), Variant(""), Variant(name)};
            if (text_of(host.invoke("AddDomain", add)) != "1") return false;
            // Every other name goes again, so removals race additions too.
            std::vector<Variant> del{Variant("12"), Variant(name)};
            if (i % 2 == 1 && text_of(host.invoke("deldomain", del)) != "1") return false;
        }
        return true;
    }));
    metabase::List expected{":80:bob.example.com"};
    for (int child = 0; child < 3; ++child)
        for (int i = 0; i < per_child; i += 2)
            expected.push_back(":80:c" + std::to_string(child) + "-" + std::to_string(i) + ".cn");
    // Both lists are sorted because the order of the surviving bindings depends on how the
    // children interleave.
    metabase::List kept = bindings();
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

TEST_F(Domains, ABindingListThatCannotBeReadIsNeverOverwritten) {
    // Makes every metabase read of site 12 fail.
    fault("metabase", "Get", site("12").c_str());
    // Both calls still return "1", yet neither may write the bindings it could not read.
    EXPECT_EQ(text_of(call("AddDomain", {"12", "", "", "x.cn"})), "1");
    EXPECT_EQ(text_of(call("deldomain", {"12", "bob.example.com"})), "1");
    // The rule is cleared first so that bindings() can read the list at all.
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(bindings(), metabase::List{":80:bob.example.com"});
}

TEST_F(Domains, FirstMappingInstallsTheFilterAndRestarts) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\blog"));
    EXPECT_EQ(add("blog", "blog.cn"), "1");
    // Each map line is "ifid", two tabs, the folder, two tabs, the domain, then CRLF.
    EXPECT_EQ(map_bytes(), "12\t\tblog\t\tblog.cn\r\n");
    EXPECT_EQ(bindings(), (metabase::List{":80:bob.example.com", ":80:blog.cn"}));
    // The filter is registered under its Windows path below the component.
    EXPECT_EQ(prop("IIS://127.0.0.1/W3SVC/Filters/domain", "FilterPath").text(), "C:\\vestra\\isapi\\domain.dll");
    ASSERT_EQ(restarts_seen(1), 1u);
    EXPECT_EQ(platform::metabase::list_restarts(*machine)[0].kind, "restart");

    std::filesystem::create_directories(win("C:\\www\\bob\\web\\新闻"));
    EXPECT_EQ(add("新闻", "news.cn"), "1");
    // The folder name is stored in the file as code page 936 bytes, not UTF-8.
    EXPECT_EQ(map_bytes(), "12\t\tblog\t\tblog.cn\r\n12\t\t" + base::to_ansi("新闻", 936) + "\t\tnews.cn\r\n");
    // Waits only 0.5 s and still expects one restart: a later mapping does not restart again.
    EXPECT_EQ(restarts_seen(2, 50), 1u);
}

TEST_F(Domains, FolderOutsideTheRootOrForgingLinesChangesNothing) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    std::filesystem::create_directories(win("C:\\www\\other"));
    std::filesystem::create_directories(win("C:\\www\\bob\\other"));
    for (const char* folder : {"missing", "..\\..\\other", ".. \\other", "a\\...\\..\\other",
                               "a\\..\\..\\..\\other", "C:\\www\\other", "\\www", "/www", "a\t\tx",
                               "a\r\n99", "a:b"}) {
        SCOPED_TRACE(folder);
        // A missing folder, escapes from the web root, absolute paths, tab or CRLF field forgeries
        // and a colon each give -601233.
        EXPECT_EQ(add(folder, "x.cn"), "-601233");
    }
    // An unknown site gives the same -601233, since there is no web root to check the folder
    // against.
    EXPECT_EQ(add("a", "x.cn", "99"), "-601233");
    EXPECT_EQ(add("a", "x_y.cn"), "-601235");
    EXPECT_EQ(text_of(call("addfoldedomain", {"12", "a", "1.2.3.4:80:evil.com", "x.cn"})), "-601235");
    // None of the refusals creates the map or adds a binding.
    EXPECT_FALSE(std::filesystem::exists(component / "isapi" / "SubDomain.ini"));
    EXPECT_EQ(bindings(), metabase::List{":80:bob.example.com"});
}

TEST_F(Domains, AFailingBindingLeavesTheMapAlone) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    // A duplicate binding gives -601101 before the map is created.
    EXPECT_EQ(add("a", "bob.example.com"), "-601101");
    EXPECT_FALSE(std::filesystem::exists(component / "isapi" / "SubDomain.ini"));
    write_map("1\t\tx\t\tx.cn\r\n");
    // A map that already exists is left byte for byte as it was.
    EXPECT_EQ(add("a", "bob.example.com"), "-601101");
    EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n");
}

TEST_F(Domains, AppendingKeepsALastLineWithoutItsLineEnd) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    write_map("1\t\tx\t\tx.cn\r\n2\t\ty\t\ty.cn");
    EXPECT_EQ(add("a", "a.cn"), "1");
    // A CRLF is first added to the last line, which lacked one, so the new line starts on a line
    // of its own.
    EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n2\t\ty\t\ty.cn\r\n12\t\ta\t\ta.cn\r\n");
}

TEST_F(Domains, AMapThatCannotBeReadIsNeverRewritten) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    write_map("1\t\tx\t\tx.cn\r\n12\t\ta\t\ta.cn\r\n");
    set_bindings({":80:a.cn"});
    // Makes reads of SubDomain.ini fail.
    fault("fs", "read", "*SubDomain.ini");
    EXPECT_FALSE(call("addfoldedomain", {"12", "a", "", "b.cn"}).ok());
    EXPECT_FALSE(call("delfoldedomain", {"12", "a", "a.cn"}).ok());
    EXPECT_FALSE(call("delfoldealldomain", {"12"}).ok());
    // All three calls fail, and neither the map nor the bindings change, not even the binding
    // delfoldedomain would remove.
    EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n12\t\ta\t\ta.cn\r\n");
    EXPECT_EQ(bindings(), metabase::List{":80:a.cn"});
}

TEST_F(Domains, Removals) {
    const std::string lines = "1\t\tx\t\tx.cn\r\n12\t\ta\t\ta.cn\r\n120\t\tb\t\tb.cn\r\n12\t\tc\t\tc.cn\r\n";
    write_map(lines);
    set_bindings({":80:a.cn", ":80:c.cn"});
    // Another folder: the bindings go, the line stays.
    EXPECT_EQ(text_of(call("delfoldedomain", {"12", "other", "a.cn"})), "1");
    EXPECT_EQ(bindings(), metabase::List{":80:c.cn"});
    EXPECT_EQ(map_bytes(), lines);
    // Only the line of site 12 with folder c is removed; the line of site "120" stays, as the
    // first field must match exactly.
    EXPECT_EQ(text_of(call("delfoldedomain", {"12", "c", "c.cn"})), "1");
    EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n12\t\ta\t\ta.cn\r\n120\t\tb\t\tb.cn\r\n");
    EXPECT_EQ(text_of(call("delfoldedomain", {"99", "a", "a.cn"})), "-601100");
    // The first field is compared with the text of ifid: "012" names no line of site 12.
    for (const Variant& other : {Variant("012"), Variant(" 12"), Variant("12.0")}) {
        EXPECT_EQ(text_of(call("delfoldealldomain", {other})), "1");
        EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n12\t\ta\t\ta.cn\r\n120\t\tb\t\tb.cn\r\n");
    }
    // A number is turned into its text "12" and matches, so every line of site 12 is removed.
    EXPECT_EQ(text_of(call("delfoldealldomain", {int32_t{12}})), "1");
    EXPECT_EQ(map_bytes(), "1\t\tx\t\tx.cn\r\n120\t\tb\t\tb.cn\r\n");

    // Bytes the code page cannot decode stay as they were in other sites' lines.
    write_map("7\t\tb\t\tb\xf4.cn\r\n12\t\ta\t\ta.cn\r\n");
    EXPECT_EQ(text_of(call("delfoldealldomain", {"12"})), "1");
    EXPECT_EQ(map_bytes(), "7\t\tb\t\tb\xf4.cn\r\n");

    write_map("12\t\ta\t\ta.cn\r\n");
    EXPECT_EQ(text_of(call("delfoldedomain", {"12", "a", "a.cn"})), "1");
    // Removing the last line leaves an empty file instead of deleting it.
    EXPECT_EQ(map_bytes(), "");
    std::filesystem::remove(component / "isapi" / "SubDomain.ini");
    // With no map file both removals give -165323.
    EXPECT_EQ(text_of(call("delfoldedomain", {"12", "a", "a.cn"})), "-165323");
    EXPECT_EQ(text_of(call("delfoldealldomain", {"12"})), "-165323");
}

// The first mapping grants Everyone read rights on the filter's folder.
TEST_F(Domains, FirstMappingGivesEveryoneReadRightsOnTheFilterFolder) {
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    // The entry count is taken before the call so that exactly one appended entry can be checked.
    const size_t before = dacl_entries("C:\\vestra\\isapi");
    EXPECT_EQ(add("a", "a.cn"), "1");
    const auto dacl = platform::security::get_file_security(*machine, "C:\\vestra\\isapi");
    ASSERT_EQ(dacl.size(), before + 1);
    EXPECT_EQ(dacl.back().mask, 0x120089);
    EXPECT_EQ(dacl.back().sid, "S-1-1-0");
}

// A module loaded from elsewhere on the host could only name the filter by a host
// path: the first mapping fails clearly before anything changes.
TEST_F(Domains, FirstMappingFromAComponentOffTheDrivesChangesNothing) {
    // A folder under the test's own directory, not on any machine drive; the host has to be made
    // again to pick it up.
    component = dir / "elsewhere";
    std::filesystem::create_directories(component / "isapi");
    host = make_host();
    std::filesystem::create_directories(win("C:\\www\\bob\\web\\a"));
    std::vector<Variant> a{"12", "a", "", "a.cn"};
    const auto r = host->invoke("addfoldedomain", a);
    ASSERT_FALSE(r.ok());
    // The call fails with a message naming the cause instead of returning a code.
    EXPECT_NE(r.error->description().find("lies on none of the machine's drives"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(component / "isapi" / "SubDomain.ini"));
    // Neither the map nor the bindings were changed.
    EXPECT_EQ(bindings(), metabase::List{":80:bob.example.com"});
}

}  // namespace
}  // namespace vestra::testing
