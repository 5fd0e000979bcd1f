// The file manager and archive operations forwarded from the master through
// vestra-page, each working on the controlled server's site.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/machine/machine.h"
#include "support/site_store.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;

// Fixture whose SetUp writes an access file admitting any address for the digest of "secret",
// records sites 1 and 2 with their folders on the controlled machine and installs the archiver
// component; every forwarded step in both tests relies on all of this.
class SiteFilesEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        access_file("&" + access_digest("secret") + "&All_IP");
        // Drive C of the controlled machine lives under this folder, so the site path C:\www\one
        // stored below is the host folder kept in web.
        const fs::path drive = dir / "controlled" / "machine" / "drives" / "c";
        web = drive / "www" / "one";
        fs::create_directories(web);
        fs::create_directories(drive / "www" / "two");
        auto controlled = platform::machine::Machine::open(dir / "controlled" / "machine");
        store_site(*controlled, "1", "C:\\www\\one");
        store_site(*controlled, "2", "C:\\www\\two");
        // filearar and filexrar need the installed archiver; a failed install ends SetUp before
        // any step runs.
        const Finished installed = run_tool({std::string(VESTRA_BIN_DIR) + "/vestra-machine", "archiver", "install",
                                             (dir / "controlled" / "component").string()});
        ASSERT_EQ(installed.status, 0) << installed.err;
    }

    fs::path web;
};

TEST_F(SiteFilesEndToEnd, EveryOperationAnswersThroughThePage) {
    struct Step {
        std::string member;
        std::vector<std::string> args;
        std::string answer;  // the answer's start
    };
    // Steps build on each other: the edit writes "hello" (5 bytes, the 5 in the file listing),
    // b.txt is copied, renamed to c.txt and deleted, and docs is zipped, unpacked into unpacked
    // and moved to site 2 as u. The last step reaches from site 1 into site 2 and must answer a
    // negative code, not the file.
    const std::vector<Step> steps = {
        {"sitecreatefolder", {"1", "docs"}, "1\n"},
        {"sitecreatefiles", {"1", "docs\\a.txt"}, "1\n"},
        {"sitefilesedit", {"1", "docs\\a.txt", "hello"}, "1\n"},
        {"sitefileslist", {"1", "docs\\a.txt"}, "hello\n"},
        {"listsitefiles", {"1", "docs"}, "|a.txt,5,文本文档,"},
        {"liststiefolder", {"1", ""}, "|docs,5,文件夹,"},
        {"sitecopyfiles", {"1", "docs\\a.txt", "docs\\b.txt"}, "1\n"},
        {"sitemovefiles", {"1", "docs\\b.txt", "docs\\c.txt"}, "1\n"},
        {"sitecopyfolder", {"1", "docs", "copy"}, "1\n"},
        {"sitemovefolder", {"1", "copy", "moved"}, "1\n"},
        {"sitedelfiles", {"1", "docs\\c.txt|"}, "1\n"},
        {"filearar", {"1", "docs.zip", "docs", "0"}, "1\n"},
        {"filexrar", {"1", "docs.zip", "unpacked", "0"}, "1\n"},
        {"sitetositecopy", {"1", "moved", "2", ""}, "1\n"},
        {"sitetositemove", {"1", "unpacked", "2", "u"}, "1\n"},
        {"sitedelfolder", {"1", "moved"}, "1\n"},
        {"sitefileslist", {"1", "..\\two\\a.txt"}, "-803251\n"},
    };
    for (const Step& step : steps) {
        const Finished f = master(step.member, step.args);
        EXPECT_EQ(f.status, 0) << step.member << f.err;
        // A prefix test: rfind at position 0 returns 0 only when the output starts with the
        // answer, so fields past the given ones are not pinned.
        EXPECT_EQ(f.out.rfind(step.answer, 0), 0u) << step.member << ": " << f.out;
    }
    const fs::path two = dir / "controlled" / "machine" / "drives" / "c" / "www" / "two";
    EXPECT_TRUE(fs::exists(web / "docs" / "a.txt"));
    EXPECT_FALSE(fs::exists(web / "docs" / "c.txt"));
    EXPECT_FALSE(fs::exists(web / "moved"));
    EXPECT_FALSE(fs::exists(web / "unpacked"));
    // Copying "moved" to site 2 with an empty target puts its contents, a.txt among them, in site
    // 2's root.
    EXPECT_TRUE(fs::exists(two / "a.txt"));
    std::ifstream unpacked(two / "u" / "docs" / "a.txt");
    // The archive keeps the docs folder, so after zip, unpack and cross-site move the text sits at
    // u/docs/a.txt.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unpacked), {}), "hello");
    // Nothing of it happened on the master.
    EXPECT_FALSE(fs::exists(dir / "master" / "machine" / "drives" / "c" / "www"));
}

TEST_F(SiteFilesEndToEnd, ChineseNamesCaseFreeMergesAndHeldSourcesHoldThroughThePage) {
    struct Step {
        std::string member;
        std::vector<std::string> args;
        std::string answer;
    };
    // Traced: site is zipped, deleted and unpacked into the root, restoring it; Other then gets
    // 中文.TXT, and copying site to "other" merges into Other regardless of case, adding 新闻.html
    // while the existing 中文.TXT keeps its spelling.
    const std::vector<Step> steps = {
        {"sitecreatefolder", {"1", "site"}, "1\n"},
        {"sitecreatefiles", {"1", "site\\新闻.html"}, "1\n"},
        {"sitecreatefiles", {"1", "site\\中文.txt"}, "1\n"},
        {"filearar", {"1", "site.zip", "site", "0"}, "1\n"},
        {"sitedelfolder", {"1", "site"}, "1\n"},
        {"filexrar", {"1", "site.zip", "", "0"}, "1\n"},
        {"sitecreatefiles", {"1", "other\\中文.TXT"}, "1\n"},  // no folder "other": passed over
        {"sitecreatefolder", {"1", "Other"}, "1\n"},
        {"sitecreatefiles", {"1", "Other\\中文.TXT"}, "1\n"},
        {"sitecopyfolder", {"1", "site", "other"}, "1\n"},
        {"sitetositemove", {"1", "site", "1", ""}, "1\n"},  // the root holds the source: nothing moves
        {"sitecreatefolder", {"1", "a\"b"}, "1\n"},
        {"sitecopyfolder", {"1", "missing", "..\\x"}, "-601235\n"},
    };
    for (const Step& step : steps) {
        const Finished f = master(step.member, step.args);
        EXPECT_EQ(f.status, 0) << step.member << f.err;
        // Unlike the first test the whole output must match, so each answer is exactly one line.
        EXPECT_EQ(f.out, step.answer) << step.member << " " << step.args[1];
    }
    std::vector<std::string> names;
    // Every entry under site 1 at any depth, as a relative path with forward slashes; sorting
    // makes the comparison independent of directory order.
    for (const auto& e : fs::recursive_directory_iterator(web))
        names.push_back(e.path().lexically_relative(web).generic_string());
    std::sort(names.begin(), names.end());
    // The file there keeps its name.
    const std::vector<std::string> expected = {"Other", "Other/中文.TXT", "Other/新闻.html", "site",
                                               "site.zip", "site/中文.txt", "site/新闻.html"};
    // No lower-case other and no folder a"b appear, although both steps answered 1.
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vestra::testing
