// The site file manager: listings, text files, creation, deletion, copies and
// moves within a site and between sites.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "accounts/site_files/site_fixture.h"
#include "base/codepage.h"
#include "platform/fs/files.h"
#include "platform/machine/fault_rules.h"
#include "platform/quota/directory_quotas.h"

namespace vestra::testing {
namespace {
namespace stdfs = std::filesystem;

using SiteFiles = SiteFixture;

// A file entry is "|name,size,type,date", every entry including the first begins with "|", and the
// type text depends on the extension.
TEST_F(SiteFiles, ListsFilesAndFoldersInTheirOwnFormat) {
    put(web / "a,b.txt", "0123456789");
    put(web / "page.HTM", "");
    put(web / "data.abc", "x");
    put(web / "sub" / "one.txt", "12345");
    put(web / "sub" / "deep" / "two.txt", "123");
    // A folder link inside the site pointing at site 2; it shows up in neither listing below.
    stdfs::create_directory_symlink(web2, web / "link");
    stdfs::create_directories(web / "empty");

    // Site "1" with an empty folder lists the site root.
    const std::string files = run("listsitefiles", {"1", ""});
    // Date as year/month/day, optionally followed by a time.
    const std::string date = R"(\d{4}/\d{1,2}/\d{1,2}( \d{1,2}:\d{2}:\d{2})?)";
    // File system order (names without regard to case); the comma is not escaped.
    EXPECT_TRUE(std::regex_match(files, std::regex("\\|a,b\\.txt,10,文本文档," + date + "\\|data\\.abc,1,ABC 文件," +
                                                   date + "\\|page\\.HTM,0,HTML 文档," + date)))
        << files;
    const std::string folders = run("liststiefolder", {"1", ""});
    // A folder's size counts its files at any depth: sub holds one.txt (5 bytes) and deep/two.txt
    // (3 bytes), giving 8.
    EXPECT_TRUE(std::regex_match(folders, std::regex("\\|empty,0,文件夹," + date + "\\|sub,8,文件夹," + date)))
        << folders;
    // A trailing "/" on the folder is accepted.
    EXPECT_TRUE(std::regex_match(run("listsitefiles", {"1", "sub/"}), std::regex("\\|one\\.txt,5,文本文档," + date)));
    // An empty folder answers "0" rather than an empty string.
    EXPECT_EQ(run("listsitefiles", {"1", "empty"}), "0");
    EXPECT_EQ(run("liststiefolder", {"1", "empty"}), "0");
    EXPECT_EQ(run("listsitefiles", {"1", "missing"}), "-803251");
    // An unknown site gets the same code as a missing folder.
    EXPECT_EQ(run("listsitefiles", {"9", ""}), "-803251");
}

TEST_F(SiteFiles, ReadsAndWritesTextInTheAnsiCodePage) {
    put(web / "gbk.txt", base::to_ansi("中文 text", 936));
    put(web / "empty.txt", "");
    // The file holds code page 936 bytes and is returned as UTF-8 text.
    EXPECT_EQ(run("sitefileslist", {"1", "gbk.txt"}), "中文 text");
    EXPECT_EQ(run("sitefileslist", {"1", "empty.txt"}), "");  // Empty
    EXPECT_EQ(run("sitefileslist", {"1", "nothing.txt"}), "-803251");

    EXPECT_EQ(run("sitefilesedit", {"1", "gbk.txt", "新的"}), "1");
    // Text written back is converted to code page 936.
    EXPECT_EQ(bytes_of(web / "gbk.txt"), base::to_ansi("新的", 936));
    EXPECT_EQ(run("sitefilesedit", {"1", "gbk.txt", ""}), "1");
    // Empty text leaves the file holding a single space.
    EXPECT_EQ(bytes_of(web / "gbk.txt"), " ");
    EXPECT_EQ(run("sitefilesedit", {"1", "nothing.txt", "x"}), "-803251");
    // Editing a missing file fails and does not create it.
    EXPECT_FALSE(stdfs::exists(web / "nothing.txt"));
}

TEST_F(SiteFiles, AFailedEditLeavesTheOldText) {
    put(web / "keep.txt", "old text");
    // Every file-system write to a path ending in keep.txt now fails with number 61.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "write", "*keep.txt", 61, "Disk full"});
    // The member still answers "1", and the file keeps its earlier bytes.
    EXPECT_EQ(run("sitefilesedit", {"1", "keep.txt", "new text"}), "1");
    EXPECT_EQ(bytes_of(web / "keep.txt"), "old text");
}

TEST_F(SiteFiles, CreatesFoldersAndFilesOnlyWhereFree) {
    EXPECT_EQ(run("sitecreatefiles", {"1", "new.txt"}), "1");
    // A new file is made holding a single space.
    EXPECT_EQ(bytes_of(web / "new.txt"), " ");
    put(web / "new.txt", "kept");
    // An existing name is refused with -803255 and its content is left alone.
    EXPECT_EQ(run("sitecreatefiles", {"1", "new.txt"}), "-803255");
    EXPECT_EQ(bytes_of(web / "new.txt"), "kept");

    EXPECT_EQ(run("sitecreatefolder", {"1", "dir"}), "1");
    EXPECT_TRUE(stdfs::is_directory(web / "dir"));
    // "DIR" collides with the existing "dir".
    EXPECT_EQ(run("sitecreatefolder", {"1", "DIR"}), "-803255");
    // Letter case over all of Unicode, as NTFS compares names.
    EXPECT_EQ(run("sitecreatefolder", {"1", "Été"}), "1");
    EXPECT_EQ(run("sitecreatefolder", {"1", "été"}), "-803255");
    EXPECT_EQ(run("sitecreatefiles", {"1", "Привет.txt"}), "1");
    EXPECT_EQ(run("sitecreatefiles", {"1", "привет.txt"}), "-803255");
    // One level only: a missing parent is passed over.
    EXPECT_EQ(run("sitecreatefolder", {"1", "a\\b"}), "1");
    EXPECT_FALSE(stdfs::exists(web / "a"));

    // The character test comes first, even for a missing site; a path above
    // the root fails it too.
    for (const std::string name : {"x?", "x:y", "a*", "<", ">", "a|b", "..\\x", "a\\..\\..\\x"}) {
        // Site 9 does not exist, yet the bad name is reported first.
        EXPECT_EQ(run("sitecreatefolder", {"9", name}), "-601235") << name;
        EXPECT_EQ(run("sitecreatefiles", {"1", name}), "-601235") << name;
    }
    // A valid name on a missing site gets the missing code instead.
    EXPECT_EQ(run("sitecreatefiles", {"9", "ok.txt"}), "-803251");
}

// Names Windows cannot hold beyond the tested characters (devices among them):
// the file layer refuses them, and a failing action is passed over.
TEST_F(SiteFiles, NamesWindowsCannotHoldAreNotCreated) {
    put(web / "src" / "f.txt", "f");
    // Number of entries under the site before the loop, compared again afterwards.
    const auto before = std::distance(stdfs::recursive_directory_iterator(web), {});
    // Quote, control characters, line ends, device names with or without an extension, a
    // superscript digit, and a device name inside an existing folder.
    for (const std::string name : {"a\"b", "a\x01z", "a\tb", "sub\\x\r\n", "CON", "nul.txt", "AUX.html", "COM1",
                                   "lpt1.log", "CONIN$", "COM¹", "src\\prn"}) {
        // Every member answers "1" for each name, while creating or copying nothing.
        EXPECT_EQ(run("sitecreatefolder", {"1", name}), "1") << name;
        EXPECT_EQ(run("sitecreatefiles", {"1", name}), "1") << name;
        EXPECT_EQ(run("sitecopyfolder", {"1", "src", name}), "1") << name;
        EXPECT_EQ(run("sitecopyfiles", {"1", "src\\f.txt", name}), "1") << name;
        EXPECT_EQ(run("sitetositecopy", {"1", "src", "2", name}), "1") << name;
    }
    EXPECT_EQ(std::distance(stdfs::recursive_directory_iterator(web), {}), before);
    // The cross-site copy put nothing into site 2.
    EXPECT_TRUE(stdfs::is_empty(web2));
    // Such a name put on the disk behind the machine's back is not copied
    // either, and a move that could not copy it keeps its source.
    put(web / "odd" / "a\"b.txt", "odd");
    EXPECT_EQ(run("sitecopyfolder", {"1", "odd", "copied"}), "1");
    // The copy succeeds as a whole but leaves out the file with the unusable name.
    EXPECT_FALSE(stdfs::exists(web / "copied" / "a\"b.txt"));
    EXPECT_EQ(run("sitetositemove", {"1", "odd", "2", "moved"}), "1");
    EXPECT_EQ(bytes_of(web / "odd" / "a\"b.txt"), "odd");
    // The move keeps that file at its source, and nothing of it reaches site 2.
    EXPECT_FALSE(stdfs::exists(web2 / "moved" / "a\"b.txt"));
}

// The target's test comes before the source's: a target above the root fails
// it even when the source is missing too.
TEST_F(SiteFiles, ATargetAboveTheRootFailsBeforeAMissingSource) {
    put(web / "f.txt", "f");
    for (const std::string member : {"sitecopyfolder", "sitecopyfiles", "sitemovefolder", "sitemovefiles"}) {
        EXPECT_EQ(run(member, {"1", "missing", "..\\x"}), "-601235") << member;
        EXPECT_EQ(run(member, {"9", "missing", "..\\x"}), "-601235") << member;
        // With a valid target, the missing site is reported.
        EXPECT_EQ(run(member, {"9", "missing", "x"}), "-803251") << member;
    }
    // Between sites, the missing source is reported even though the target lies above the root.
    EXPECT_EQ(run("sitetositecopy", {"1", "missing", "2", "..\\x"}), "-803251");
}

TEST_F(SiteFiles, DeletesFilesOfAListAndFolderTrees) {
    put(web / "x.htm", "x");
    put(web / "ro.htm", "r");
    // A read-only file, which the delete below still removes.
    platform::fs::set_attributes(*machine, "D:\\www\\web\\ro.htm", platform::fs::attribute::read_only);
    stdfs::create_directories(web / "folder.htm");
    // The list is split on "|"; empty items and the missing y.htm are passed over, and folder.htm,
    // being a folder, is kept.
    EXPECT_EQ(run("sitedelfiles", {"1", "x.htm|y.htm||folder.htm|ro.htm|"}), "1");
    EXPECT_FALSE(stdfs::exists(web / "x.htm"));
    EXPECT_FALSE(stdfs::exists(web / "ro.htm"));
    EXPECT_TRUE(stdfs::is_directory(web / "folder.htm"));
    // An unknown site fails even with a valid list.
    EXPECT_EQ(run("sitedelfiles", {"9", "x.htm|"}), "-803251");

    put(web / "tree" / "sub" / "f.txt", "f");
    EXPECT_EQ(run("sitedelfolder", {"1", "tree"}), "1");
    EXPECT_FALSE(stdfs::exists(web / "tree"));
    // Deleting the removed folder again reports it missing.
    EXPECT_EQ(run("sitedelfolder", {"1", "tree"}), "-803251");
    // An empty folder names the site root, which goes too.
    EXPECT_EQ(run("sitedelfolder", {"1", ""}), "1");
    EXPECT_FALSE(stdfs::exists(web));
}

TEST_F(SiteFiles, NeverRemovesAProtectedFolderAsASiteRoot) {
    add_site("3", "C:\\WINDOWS");
    // The answer is "1", but C:\WINDOWS keeps its contents.
    EXPECT_EQ(run("sitedelfolder", {"3", ""}), "1");
    EXPECT_TRUE(stdfs::exists(win("C:\\WINDOWS\\System32")));
    add_site("4", "D:\\");
    // A site whose root is the drive root: the answer is "1" and the drive's folders remain.
    EXPECT_EQ(run("sitedelfolder", {"4", ""}), "1");
    EXPECT_TRUE(stdfs::exists(web));
}

TEST_F(SiteFiles, CopiesAndMovesWithinASite) {
    put(web / "src" / "a.txt", "new a");
    put(web / "src" / "sub" / "b.txt", "b");
    put(web / "dst" / "a.txt", "old a");
    put(web / "dst" / "c.txt", "c");
    // A copy onto an existing folder merges, replacing files of the same name.
    EXPECT_EQ(run("sitecopyfolder", {"1", "src", "dst"}), "1");
    EXPECT_EQ(bytes_of(web / "dst" / "a.txt"), "new a");
    EXPECT_EQ(bytes_of(web / "dst" / "sub" / "b.txt"), "b");
    EXPECT_EQ(bytes_of(web / "dst" / "c.txt"), "c");
    // A move onto an existing folder is refused; "\" at the end names one too.
    EXPECT_EQ(run("sitemovefolder", {"1", "src", "dst"}), "-803255");
    // A trailing backslash still names the existing dst, so the move is refused too.
    EXPECT_EQ(run("sitemovefolder", {"1", "src", "dst\\"}), "-803255");
    // The refused moves left the source in place.
    EXPECT_TRUE(stdfs::exists(web / "src" / "a.txt"));
    EXPECT_EQ(run("sitemovefolder", {"1", "src", "renamed"}), "1");
    EXPECT_TRUE(stdfs::exists(web / "renamed" / "sub" / "b.txt"));
    EXPECT_FALSE(stdfs::exists(web / "src"));

    // A target ending in "\" is a folder, so the copy keeps the name c.txt.
    EXPECT_EQ(run("sitecopyfiles", {"1", "dst\\c.txt", "renamed\\"}), "1");
    EXPECT_EQ(bytes_of(web / "renamed" / "c.txt"), "c");
    EXPECT_EQ(run("sitecopyfiles", {"1", "dst\\c.txt", "dst\\a.txt"}), "1");
    // Copying a file onto an existing file replaces its bytes.
    EXPECT_EQ(bytes_of(web / "dst" / "a.txt"), "c");
    // Moving a file onto an existing file is refused.
    EXPECT_EQ(run("sitemovefiles", {"1", "dst\\c.txt", "dst\\a.txt"}), "-803255");
    EXPECT_EQ(run("sitemovefiles", {"1", "dst\\c.txt", "moved.txt"}), "1");
    EXPECT_EQ(bytes_of(web / "moved.txt"), "c");
    // After the earlier move the source is gone, so it is reported missing.
    EXPECT_EQ(run("sitemovefiles", {"1", "dst\\c.txt", "again.txt"}), "-803251");
    // A bad character in the target name gets -601235.
    EXPECT_EQ(run("sitecopyfiles", {"1", "moved.txt", "a?.txt"}), "-601235");
}

// Into itself, or merged into a folder that holds it (which would copy the
// source onto itself and then, for a move, delete it).
TEST_F(SiteFiles, ACopyOrMoveIntoItselfOrItsHolderChangesNothing) {
    put(web / "a" / "f.txt", "f");
    put(web / "a" / "b" / "f1.txt", "f1");
    put(web / "a" / "b" / "b" / "f2.txt", "f2");
    // An empty source means the whole site root; "A" and "a\" both name the folder a without
    // regard to case or a trailing backslash.
    const std::vector<std::vector<std::string>> cases = {
        {"sitecopyfolder", "1", "a", "a\\inner"},       {"sitemovefolder", "1", "a", "a\\inner"},
        {"sitecopyfolder", "1", "a", "a"},               {"sitetositemove", "1", "a", "1", "a\\inner"},
        {"sitetositemove", "1", "", "1", "a"},           {"sitetositemove", "1", "a\\b", "1", "a"},
        {"sitetositecopy", "1", "a\\b", "1", "a"},       {"sitecopyfolder", "1", "a\\b", "a"},
        {"sitetositemove", "1", "a\\b", "1", ""},        {"sitecopyfolder", "1", "a\\b\\b", "A"},
        {"sitecopyfolder", "1", "a\\b", "a\\"},
    };
    for (const auto& c : cases) {
        // Everything after the member name is passed as its arguments.
        EXPECT_EQ(run(c[0], std::vector<std::string>(c.begin() + 1, c.end())), "1") << c[0] << " " << c[2];
        EXPECT_EQ(bytes_of(web / "a" / "f.txt"), "f") << c[0] << " " << c[2];
        EXPECT_EQ(bytes_of(web / "a" / "b" / "f1.txt"), "f1") << c[0] << " " << c[2];
        EXPECT_EQ(bytes_of(web / "a" / "b" / "b" / "f2.txt"), "f2") << c[0] << " " << c[2];
        // The tree is unchanged at 6 entries: a, a/f.txt, a/b, a/b/f1.txt, a/b/b and a/b/b/f2.txt.
        EXPECT_EQ(std::distance(stdfs::recursive_directory_iterator(web), {}), 6) << c[0] << " " << c[2];
    }
}

// A merge matches the names the target holds without regard to case: a file
// replaces the one there, which keeps its name; a folder merges into it.
TEST_F(SiteFiles, MergesMatchNamesWithoutRegardToCase) {
    // Four-element cases stay within site 1; five-element cases target site 2.
    const std::vector<std::vector<std::string>> cases = {
        {"sitecopyfolder", "1", "src", "dst"},
        {"sitecopyfolder", "1", "src", "DST"},
        {"sitetositecopy", "1", "src", "2", "dst"},
        {"sitetositemove", "1", "src", "2", "Dst"},
    };
    for (const auto& c : cases) {
        const stdfs::path site = c.size() == 4 ? web : web2;
        // The source is rebuilt on every pass, since the last case moves it away.
        put(web / "src" / "C.txt", "new c");
        put(web / "src" / "In" / "X.TXT", "new x");
        put(web / "src" / "In" / "y.txt", "y");
        // dst is cleared so each case merges into the same starting target.
        stdfs::remove_all(site / "dst");
        put(site / "dst" / "c.TXT", "old c");
        put(site / "dst" / "in" / "x.txt", "old x");
        EXPECT_EQ(run(c[0], std::vector<std::string>(c.begin() + 1, c.end())), "1") << c[0] << " " << c.back();
        std::map<std::string, std::string> merged;
        for (const auto& e : stdfs::recursive_directory_iterator(site / "dst"))
            merged[e.path().lexically_relative(site / "dst").generic_string()] =
                e.is_regular_file() ? bytes_of(e.path()) : "<folder>";
        // The target's names keep their case (c.TXT, in, x.txt) and take the new bytes; y.txt,
        // which the target lacked, is added.
        const std::map<std::string, std::string> expected = {
            {"c.TXT", "new c"}, {"in", "<folder>"}, {"in/x.txt", "new x"}, {"in/y.txt", "y"}};
        EXPECT_EQ(merged, expected) << c[0] << " " << c.back();
    }
    EXPECT_FALSE(stdfs::exists(web / "src"));  // moved by the last case
}

TEST_F(SiteFiles, CopiesAndMovesBetweenSites) {
    put(web / "blog" / "index.htm", "blog");
    put(web / "blog" / "img" / "p.gif", "gif");
    EXPECT_EQ(run("sitetositecopy", {"1", "blog", "2", "copied"}), "1");
    EXPECT_EQ(bytes_of(web2 / "copied" / "img" / "p.gif"), "gif");
    // The copy leaves the source in place.
    EXPECT_TRUE(stdfs::exists(web / "blog" / "index.htm"));

    EXPECT_EQ(run("sitetositemove", {"1", "blog", "2", ""}), "1");
    // An empty target folder is site 2's root, so blog's contents land directly in it.
    EXPECT_EQ(bytes_of(web2 / "index.htm"), "blog");
    EXPECT_FALSE(stdfs::exists(web / "blog"));

    EXPECT_EQ(run("sitetositecopy", {"1", "blog", "2", ""}), "-803251");
    // Unknown target site.
    EXPECT_EQ(run("sitetositecopy", {"1", "", "9", ""}), "-803251");
    // Unknown source site.
    EXPECT_EQ(run("sitetositecopy", {"9", "", "2", ""}), "-803251");
    // Between sites, a target above the root answers -803251 instead of -601235.
    EXPECT_EQ(run("sitetositecopy", {"1", "", "2", "..\\web"}), "-803251");

    // An empty folder moves the whole site, its root folder included.
    put(web / "last.txt", "last");
    EXPECT_EQ(run("sitetositemove", {"1", "", "2", "all"}), "1");
    EXPECT_EQ(bytes_of(web2 / "all" / "last.txt"), "last");
    EXPECT_FALSE(stdfs::exists(web));
}

TEST_F(SiteFiles, AMoveIntoAFullSiteLeavesTheSourceWhole) {
    put(web / "big" / "a.bin", std::string(4096, 'a'));
    put(web / "big" / "b.bin", std::string(4096, 'b'));
    put(web2 / "used.bin", std::string(6000, 'u'));
    // Site 2 already uses 6000 of its 10000 bytes, and the two files add 8192 more, for 14192.
    ASSERT_TRUE(platform::quota::add_directory_quota(*machine, {"drives/d/www/web2", "D:\\www\\web2", 10000}));
    // The move still answers "1", but both source files are kept intact.
    EXPECT_EQ(run("sitetositemove", {"1", "big", "2", "big"}), "1");
    EXPECT_EQ(bytes_of(web / "big" / "a.bin"), std::string(4096, 'a'));
    EXPECT_EQ(bytes_of(web / "big" / "b.bin"), std::string(4096, 'b'));
}

}  // namespace
}  // namespace vestra::testing
