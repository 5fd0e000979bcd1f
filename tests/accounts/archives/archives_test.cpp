// filearar and filexrar with the stand-in archiver in the component folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>

#include "accounts/site_files/site_fixture.h"
#include "platform/quota/directory_quotas.h"
#include "support/archive_maker.h"
#include "support/child.h"

namespace vestra::testing {
namespace {
namespace stdfs = std::filesystem;

// Each test works in SiteFixture's site folders, with the archiver file copied to
// winrar\WinRAR.exe in the component folder, the place filearar and filexrar require it, as the
// first test shows.
class Archives : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        stdfs::create_directories(component / "winrar");
        stdfs::copy_file(VESTRA_ARCHIVER_FILE, component / "winrar" / "WinRAR.exe");
    }

    // Runs a host archiving tool in `folder` with the locale's UTF-8.
    static void tool_in(const stdfs::path& folder, std::vector<std::string> argv) {
        // env -C makes folder the tool's working directory, so names in the archive are relative
        // to it; after the insert argv[3] is the tool's own path, shown on failure.
        argv.insert(argv.begin(), {"/usr/bin/env", "-C", folder.string()});
        const Finished f = run_tool(argv, {"LC_ALL=C.UTF-8"});
        ASSERT_EQ(f.status, 0) << argv[3] << f.err;
    }

    // The files below `top` (relative names, "/" between folders) with their bytes.
    static std::map<std::string, std::string> files_below(const stdfs::path& top) {
        std::map<std::string, std::string> files;
        for (const auto& e : stdfs::recursive_directory_iterator(top))
            if (e.is_regular_file()) files[e.path().lexically_relative(top).generic_string()] = bytes_of(e.path());
        return files;
    }

    static std::string bsdtar_list(const stdfs::path& archive) {
        const Finished f = run_tool({"/usr/bin/bsdtar", "-tf", archive.string()});
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }
};

TEST_F(Archives, WithoutTheArchiverBothGiveItsCodeFirst) {
    stdfs::remove_all(component / "winrar");
    // The archiver check comes first: site 9 and a missing folder still give -325100, not the
    // -311211 and -311210 that site 9 gives once the archiver is there.
    EXPECT_EQ(run("filearar", {"9", "a.zip", "missing", "0"}), "-325100");
    EXPECT_EQ(run("filexrar", {"9", "a.zip", "", "0"}), "-325100");
}

TEST_F(Archives, PacksAFolderWithBlanksIntoAnArchiveThatBsdtarOpens) {
    put(web / "my folder" / "index.htm", "<html>");
    put(web / "my folder" / "sub" / "data.txt", "data");
    // A link inside the packed folder must be neither followed nor stored, so the listing may hold
    // no "link" entry at all.
    stdfs::create_directory_symlink(web2, web / "my folder" / "link");
    EXPECT_EQ(run("filearar", {"1", "out.zip", "my folder", "0"}), "1");
    const std::string listed = bsdtar_list(web / "out.zip");
    EXPECT_NE(listed.find("my folder/index.htm\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("my folder/sub/data.txt\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("link"), std::string::npos) << listed;

    // Any other name, ".rar" included, gets zip; a tar name gets tar.
    EXPECT_EQ(run("filearar", {"1", "out.rar", "my folder", "0"}), "1");
    // A zip file starts with "PK", so an archive named .rar was still written as zip.
    EXPECT_EQ(bytes_of(web / "out.rar").substr(0, 2), "PK");
    EXPECT_EQ(run("filearar", {"1", "my folder\\out.tar.gz", "my folder\\sub", "0"}), "1");
    // The packed folder's own name is the top of the archive: packing "my folder\sub" lists "sub/"
    // and "sub/data.txt", not "my folder/sub".
    EXPECT_EQ(bsdtar_list(web / "my folder" / "out.tar.gz"), "sub/\nsub/data.txt\n");
}

TEST_F(Archives, UnpacksIntoTheSiteOverwritingWithoutAPrompt) {
    write_archive(web / "in.zip", "zip", {{ArchiveItem::folder, "d/", ""}, {ArchiveItem::file, "d/f.txt", "new"}});
    put(web / "d" / "f.txt", "old");
    EXPECT_EQ(run("filexrar", {"1", "in.zip", "", "0"}), "1");
    EXPECT_EQ(bytes_of(web / "d" / "f.txt"), "new");
    // A destination that is not there yet is made.
    EXPECT_EQ(run("filexrar", {"1", "in.zip", "deep\\er dest", "0"}), "1");
    // The backslash in "deep\er dest" becomes nested host folders, each made before unpacking.
    EXPECT_EQ(bytes_of(web / "deep" / "er dest" / "d" / "f.txt"), "new");
}

// Names in Chinese, Japanese and Cyrillic script, in folders and files.
const std::map<std::string, std::string> kScriptNames = {
    {"中文目录/新闻.html", "news"},
    {"中文目录/ニュース.txt", "nyusu"},
    {"Новости/Привет.txt", "privet"},
    {"plain.txt", "plain"},
};

TEST_F(Archives, NamesInAnyScriptComeBackFromTheirOwnArchives) {
    for (const auto& [name, bytes] : kScriptNames) put(web / "名前" / name, bytes);
    for (const std::string format : {"zip", "7z", "tar.gz"}) {
        const std::string archive = "归档." + format;
        ASSERT_EQ(run("filearar", {"1", archive, "名前", "0"}), "1") << format;
        // Marked as UTF-8, so another tool reads the same names.
        EXPECT_NE(bsdtar_list(web / archive).find("名前/中文目录/新闻.html\n"), std::string::npos) << format;
        // The tree is deleted through sitedelfolder before unpacking, so the comparison sees only
        // what came back out of the archive.
        ASSERT_EQ(run("sitedelfolder", {"1", "名前"}), "1");
        EXPECT_EQ(run("filexrar", {"1", archive, "", "0"}), "1") << format;
        EXPECT_EQ(files_below(web / "名前"), kScriptNames) << format;
    }
}

TEST_F(Archives, NamesInAnyScriptComeFromArchivesOfOtherTools) {
    const stdfs::path made = dir / "made";
    for (const auto& [name, bytes] : kScriptNames) put(made / name, bytes);
    struct Case {
        std::string archive;
        std::vector<std::string> command;  // {A}: the archive's host path
    };
    const std::vector<Case> cases = {
        {"bsdtar.zip", {"/usr/bin/bsdtar", "-c", "--format", "zip", "-f", "{A}", "."}},
        {"bsdtar.7z", {"/usr/bin/bsdtar", "-c", "--format", "7zip", "-f", "{A}", "."}},
        {"bsdtar.tar", {"/usr/bin/bsdtar", "-c", "--format", "pax", "-f", "{A}", "."}},
        {"bsdtar.ustar", {"/usr/bin/bsdtar", "-c", "--format", "ustar", "-f", "{A}", "."}},
    };
    // Each Case is taken by value, so replacing {A} leaves the cases vector unchanged for the next
    // run.
    for (Case c : cases) {
        for (std::string& arg : c.command)
            if (arg == "{A}") arg = (web / c.archive).string();
        tool_in(made, c.command);
        EXPECT_EQ(run("filexrar", {"1", c.archive, c.archive + "-out", "0"}), "1") << c.archive;
        EXPECT_EQ(files_below(web / (c.archive + "-out")), kScriptNames) << c.archive;
    }
}

// Unmarked zip names are in the ANSI code page, also when their bytes happen to
// be valid UTF-8 too ("图片" and "通知" in GBK are).
TEST_F(Archives, UnmarkedZipNamesOfWindowsProgramsAreInTheAnsiCodePage) {
    const stdfs::path made = dir / "made";
    const std::map<std::string, std::string> names = {
        {"新闻/中文.txt", "gbk"}, {"图片/logo.jpg", "logo"}, {"通知.txt", "notice"}};
    for (const auto& [name, bytes] : names) put(made / name, bytes);
    // hdrcharset=CP936 makes bsdtar store the names in that code page without the UTF-8 flag,
    // which the next line confirms by not finding the UTF-8 name in the listing.
    tool_in(made, {"/usr/bin/bsdtar", "-c", "--format", "zip", "--options", "zip:hdrcharset=CP936", "-f",
                   (web / "gbk.zip").string(), "."});
    ASSERT_EQ(bsdtar_list(web / "gbk.zip").find("中文"), std::string::npos);  // stored unmarked, not UTF-8
    EXPECT_EQ(run("filexrar", {"1", "gbk.zip", "out", "0"}), "1");
    EXPECT_EQ(files_below(web / "out"), names);
}

// CRC-32 of zip, to damage an entry's recorded checksum.
uint32_t crc32_of(const std::string& bytes) {
    // Bitwise CRC-32: start at all ones, shift right once per input bit and xor in the constant
    // when the low bit was set, then invert at the end; 0u - (crc & 1u) is all ones for a set bit
    // and zero otherwise, so no branch is needed.
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One entry that cannot be written, or whose data is damaged, is left out;
// the entries after it are unpacked, and the archiver says so (exit 1).
TEST_F(Archives, DamagedAndUnwritableEntriesAreSkippedAndTheRestUnpacked) {
    // The entry list mixes failures: a file and then a path under it named "clash", a
    // 300-character name, a damaged entry and the device names AUX and lpt1, with good1 and good2
    // around them so continuing past a failure shows.
    const std::string damaged(5000, 'd');
    write_archive(web / "in.zip", "zip",
                  {{ArchiveItem::file, "clash", "a file"},
                   {ArchiveItem::file, "clash/under.txt", "needs a folder"},
                   {ArchiveItem::file, std::string(300, 'n') + ".txt", "name too long"},
                   {ArchiveItem::file, "good1.txt", "one"},
                   {ArchiveItem::file, "damaged.txt", damaged},
                   {ArchiveItem::file, "AUX.html", "device"},
                   {ArchiveItem::folder, "lpt1.log/", ""},
                   {ArchiveItem::file, "good2.txt", "two"}});
    // Every copy of the damaged entry's checksum (local, descriptor, central) made wrong.
    std::string zip = bytes_of(web / "in.zip");
    const uint32_t crc = crc32_of(damaged);
    // Zip records the CRC little-endian, which is the order of these four in-memory bytes on a
    // little-endian host, so the search finds its stored copies.
    const std::string recorded(reinterpret_cast<const char*>(&crc), 4);
    const uint32_t other = crc ^ 1u;
    const std::string wrong(reinterpret_cast<const char*>(&other), 4);
    int copies = 0;
    // Each match is replaced by the CRC with its lowest bit flipped and the search resumes after
    // it; copies counts how many were changed.
    for (size_t at = zip.find(recorded); at != std::string::npos; at = zip.find(recorded, at + 4), ++copies)
        zip.replace(at, 4, wrong);
    ASSERT_GE(copies, 1);
    put(web / "in.zip", zip);
    // A file already at damaged.txt shows that a damaged entry leaves what was there untouched.
    put(web / "out" / "damaged.txt", "kept");

    // The archiver is run directly to read its own exit status; VESTRA_MACHINE points it at the
    // test machine, under which D:\www\web is the site folder.
    const Finished f = run_tool({VESTRA_ARCHIVER_FILE, "x", "-ibck", "-r", "-o+", "-y", "D:\\www\\web\\in.zip",
                                 "D:\\www\\web\\out\\"},
                                {"VESTRA_MACHINE=" + (dir / "machine").string()});
    EXPECT_EQ(f.status, 1) << f.out;
    // Only the file "clash", the two good files and the untouched damaged.txt remain; the path
    // under a file, the long name, AUX.html and lpt1.log were all skipped.
    EXPECT_EQ(files_below(web / "out"), (std::map<std::string, std::string>{
                                            {"clash", "a file"}, {"good1.txt", "one"}, {"good2.txt", "two"},
                                            {"damaged.txt", "kept"}}));
    // Through filexrar the same partial unpack still returns 1, with the entries after the damaged
    // one written.
    EXPECT_EQ(run("filexrar", {"1", "in.zip", "out2", "0"}), "1");
    EXPECT_TRUE(stdfs::exists(web / "out2" / "good2.txt"));
    EXPECT_FALSE(stdfs::exists(web / "out2" / "damaged.txt"));
}

// An archive holding one name in two letter cases (Cyrillic, accented) gives
// one file, as NTFS holds one; a merging copy replaces the file it matches.
TEST_F(Archives, NamesInTwoLetterCasesAreOneFile) {
    write_archive(web / "pair.tar", "tar",
                  {{ArchiveItem::file, "Привет.txt", "upper"},
                   {ArchiveItem::file, "привет.txt", "lower"},
                   {ArchiveItem::file, "Été/a.txt", "a"},
                   {ArchiveItem::file, "été/b.txt", "b"}});
    EXPECT_EQ(run("filexrar", {"1", "pair.tar", "out", "0"}), "1");
    // The later entry's bytes win under the first entry's casing, so "Привет.txt" holds "lower",
    // and the two Été folders merge into one.
    EXPECT_EQ(files_below(web / "out"), (std::map<std::string, std::string>{
                                            {"Привет.txt", "lower"}, {"Été/a.txt", "a"}, {"Été/b.txt", "b"}}));
    put(web / "from" / "Файл.txt", "new");
    put(web / "to" / "файл.txt", "old");
    EXPECT_EQ(run("sitecopyfolder", {"1", "from", "to"}), "1");
    // The copy writes into the existing "файл.txt", keeping its lower-case name and taking the new
    // bytes.
    EXPECT_EQ(files_below(web / "to"), (std::map<std::string, std::string>{{"файл.txt", "new"}}));
}

// Two writers at once into one site under a directory quota: together they
// pass its limit by at most one entry each.
TEST_F(Archives, TwoWritersAtOnceStayWithinOneQuota) {
    // Each writer adds up to 30 entries of 100 KiB (3000 KiB) against a 2 MiB limit, so the limit
    // is always reached; the bounds below allow two entries (200 KiB) past it or short of it.
    constexpr int64_t kLimit = 2 * 1024 * 1024;
    constexpr size_t kEntry = 100 * 1024;
    std::vector<ArchiveItem> items;
    for (int i = 0; i < 30; ++i) items.push_back({ArchiveItem::file, "f" + std::to_string(i) + ".bin", std::string(kEntry, static_cast<char>('a' + i))});
    write_archive(dir / "in.zip", "zip", items);
    for (int i = 0; i < 30; ++i) put(dir / "tree" / ("g" + std::to_string(i) + ".bin"), std::string(kEntry, 'g'));
    struct Case {
        std::string name;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {{"unpack+unpack", {"filexrar", "1", "in2.zip", "b", "0"}},
                                     {"unpack+copy", {"sitecopyfolder", "1", "tree", "b"}}};
    for (const Case& c : cases) {
        stdfs::remove_all(web);
        stdfs::create_directories(web);
        stdfs::copy_file(dir / "in.zip", web / "in.zip");
        stdfs::copy_file(dir / "in.zip", web / "in2.zip");
        stdfs::copy(dir / "tree", web / "tree");
        // A quota left from the previous case is deleted before the tree is measured again.
        platform::quota::delete_directory_quota(*machine, "drives/d/www/web");
        const auto used_now = [&] {
            int64_t used = 0;
            for (const auto& e : stdfs::recursive_directory_iterator(web))
                if (e.is_regular_file()) used += static_cast<int64_t>(e.file_size());
            return used;
        };
        const int64_t before = used_now();
        // The limit sits kLimit above what the archives and tree already take, so only bytes the
        // writers add count against it.
        ASSERT_TRUE(platform::quota::add_directory_quota(*machine, {"drives/d/www/web", "D:\\www\\web", before + kLimit}));
        const bool ran = run_children(2, [&](host::HostObject& h, int child) {
            std::vector<base::Variant> args;
            // Child 0 always unpacks in.zip into a, and child 1 runs the case's second command
            // into b at the same time; argv[0] is the member name and the rest are its arguments.
            const auto& argv = child == 0 ? std::vector<std::string>{"filexrar", "1", "in.zip", "a", "0"} : c.second;
            for (size_t i = 1; i < argv.size(); ++i) args.emplace_back(argv[i]);
            return text_of(h.invoke(argv[0], args)) == "1";
        });
        EXPECT_TRUE(ran) << c.name;
        const int64_t used = used_now();
        EXPECT_LE(used, before + kLimit + 2 * static_cast<int64_t>(kEntry)) << c.name;
        // The lower bound shows the writers went on until the quota stopped them rather than
        // failing early.
        EXPECT_GE(used, before + kLimit - 2 * static_cast<int64_t>(kEntry)) << c.name;
    }
}

TEST_F(Archives, NamesWindowsCannotHoldArePassedOverAsFailures) {
    put(web / "dir" / "f.txt", "f");
    write_archive(web / "in.zip", "zip", {{ArchiveItem::file, "f.txt", "f"}});
    // A quote in the archive name and CR LF in the destination are names Windows cannot hold; both
    // calls still return 1 and web gains nothing.
    EXPECT_EQ(run("filearar", {"1", "a\".zip", "dir", "0"}), "1");
    EXPECT_EQ(run("filexrar", {"1", "in.zip", "x\r\ny", "0"}), "1");
    EXPECT_EQ(files_below(web), (std::map<std::string, std::string>{{"dir/f.txt", "f"}, {"in.zip", bytes_of(web / "in.zip")}}));
}

TEST_F(Archives, SparseEntriesUnpackWithTheirHoles) {
    const stdfs::path made = dir / "made";
    stdfs::create_directories(made);
    {
        std::ofstream out(made / "sparse.bin", std::ios::binary);
        out << "head";
        // Seeking 2 MiB before writing "tail" leaves a hole, and resize_file then extends the file
        // to 3 MiB with a trailing hole.
        out.seekp(2 * 1024 * 1024);
        out << "tail";
    }
    stdfs::resize_file(made / "sparse.bin", 3 * 1024 * 1024);
    tool_in(made, {"/usr/bin/bsdtar", "-c", "--format", "pax", "-f", (web / "sparse.tar").string(), "sparse.bin"});
    tool_in(made, {"/usr/bin/bsdtar", "-c", "--format", "gnutar", "-f", (web / "sparse.gtar").string(), "sparse.bin"});
    // A pax archive over 1 MiB means the holes were written as data, so there is no sparse entry
    // to unpack.
    if (stdfs::file_size(web / "sparse.tar") > 1024 * 1024) GTEST_SKIP() << "this file system keeps no holes";
    const std::string expected = bytes_of(made / "sparse.bin");
    ASSERT_EQ(expected.size(), 3u * 1024 * 1024);
    for (const std::string archive : {"sparse.tar", "sparse.gtar"}) {
        EXPECT_EQ(run("filexrar", {"1", archive, archive + "-out", "0"}), "1");
        // EXPECT_TRUE on the comparison keeps a failure from printing both 3 MiB strings.
        EXPECT_TRUE(bytes_of(web / (archive + "-out") / "sparse.bin") == expected) << archive;
    }
}

TEST_F(Archives, MissingItemsGiveTheirCodes) {
    put(web / "in.zip", "x");
    stdfs::create_directories(web / "dir");
    struct Case {
        std::string member, rar, path, expected;
    };
    // Each case names a source that is missing or of the wrong kind, a path going above the site,
    // or a name with a quote; filearar answers -311211 and filexrar -311210 in every one.
    const std::vector<Case> cases = {
        {"filearar", "a.zip", "missing", "-311211"},
        {"filearar", "a.zip", "in.zip", "-311211"},
        {"filearar", "..\\a.zip", "dir", "-311211"},
        {"filearar", "a.zip", "dir\"", "-311211"},
        {"filexrar", "missing.zip", "", "-311210"},
        {"filexrar", "dir", "", "-311210"},
        {"filexrar", "in.zip", "..\\x", "-311210"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.member, {"1", c.rar, c.path, "0"}), c.expected) << c.rar << c.path;
    // Site 9 gives the same codes as a missing item, now that the archiver is present.
    EXPECT_EQ(run("filearar", {"9", "a.zip", "", "0"}), "-311211");
    EXPECT_EQ(run("filexrar", {"9", "in.zip", "", "0"}), "-311210");
}

TEST_F(Archives, TheSizeLimitMustBeStrictlyAbove) {
    constexpr size_t kMb = 1024 * 1024;
    struct Case {
        size_t bytes;
        std::string filesize, packed, unpacked;
    };
    // 10 MiB against "10" is refused (-300211 packing, -300210 unpacking) because the size must
    // stay below the limit; 9.5 MiB passes, and so does 10 MiB with "0" or with "10.5".
    const std::vector<Case> cases = {
        {10 * kMb, "10", "-300211", "-300210"},
        {19 * kMb / 2, "10", "1", "1"},
        {10 * kMb, "0", "1", "1"},
        {10 * kMb, "10.5", "1", "1"},
    };
    for (const Case& c : cases) {
        put(web / "sized" / "f.bin", std::string(c.bytes, 'z'));
        put(web / "sized.bin", std::string(c.bytes, 'z'));
        EXPECT_EQ(run("filearar", {"1", "sized.zip", "sized", c.filesize}), c.packed) << c.bytes << " " << c.filesize;
        EXPECT_EQ(run("filexrar", {"1", "sized.bin", "x", c.filesize}), c.unpacked) << c.bytes << " " << c.filesize;
    }
}

TEST_F(Archives, RefusesEntriesThatLeaveTheDestinationAndLinks) {
    write_archive(web / "hostile.tar", "tar",
                  {{ArchiveItem::file, "../evil.txt", "evil"},
                   {ArchiveItem::file, "sub/../../evil2.txt", "evil"},
                   {ArchiveItem::file, "/abs.txt", "evil"},
                   {ArchiveItem::file, "C:/drive.txt", "evil"},
                   {ArchiveItem::file, "..\\back.txt", "evil"},
                   {ArchiveItem::symlink, "link", "/etc"},
                   {ArchiveItem::hardlink, "hard", "/etc/passwd"},
                   {ArchiveItem::device, "dev", ""},
                   {ArchiveItem::file, "ok.txt", "ok"}});
    EXPECT_EQ(run("filexrar", {"1", "hostile.tar", "dest", "0"}), "1");
    EXPECT_EQ(bytes_of(web / "dest" / "ok.txt"), "ok");
    std::vector<std::string> unpacked;
    for (const auto& e : stdfs::recursive_directory_iterator(web / "dest"))
        unpacked.push_back(e.path().lexically_relative(web / "dest").string());
    EXPECT_EQ(unpacked, std::vector<std::string>{"ok.txt"});
    for (const auto& e : stdfs::recursive_directory_iterator(www))
        EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << e.path();
}

TEST_F(Archives, UnpackingStopsAtADirectoryQuota) {
    write_archive(web / "zeros.zip", "zip", {{ArchiveItem::file, "zeros.bin", std::string(3 * 1024 * 1024, '\0')}});
    // 3 MiB of zeros pack to under 100000 bytes, so the archive itself fits within the 1 MiB quota
    // while its entry does not.
    ASSERT_LT(stdfs::file_size(web / "zeros.zip"), 100000u);
    ASSERT_TRUE(platform::quota::add_directory_quota(*machine, {"drives/d/www/web", "D:\\www\\web", 1024 * 1024}));
    EXPECT_EQ(run("filexrar", {"1", "zeros.zip", "", "0"}), "1");
    // The entry is not left behind, and the folder as a whole stays within the 1 MiB quota.
    EXPECT_FALSE(stdfs::exists(web / "zeros.bin"));
    uintmax_t used = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(web))
        if (e.is_regular_file()) used += e.file_size();
    EXPECT_LE(used, 1024u * 1024u);
}

// The stand-in here writes the temporary file a writer of the file layer
// writes (its name carries the writer's process id) and then hangs.
TEST_F(Archives, AnArchiverThatDoesNotEndIsEndedAtTheWaitLimitLeavingNoTemporaryFile) {
    const stdfs::path pid_file = dir / "archiver.pid";
    {
        std::ofstream script(component / "winrar" / "WinRAR.exe", std::ios::trunc);
        // The script records its process id and writes 100000 zero bytes into a file named like
        // the file layer's temporary file, in arch when packing and in dest\sub for x. It then
        // marks its first argument in a wrote- file and sleeps 120 seconds.
        script << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\n"
               << "d='" << (web / "arch").string() << "'\n"
               << "[ \"$1\" = x ] && d='" << (web / "dest" / "sub").string() << "'\n"
               << "head -c 100000 /dev/zero > \"$d/.~vestra-$$-00000000000000ab.tmp\" && touch '"
               << (dir / "wrote-").string() << "'$1\n"
               << "exec sleep 120\n";
    }
    // A one-second wait limit ends each call long before the 120-second sleep; the test only
    // requires under 60 seconds.
    machine->set_setting("archiver_wait_seconds", "1");
    put(web / "dir" / "f.txt", "f");
    put(web / "dest" / "sub" / "kept.txt", "kept");
    put(web / "in.zip", "zip");
    stdfs::create_directories(web / "arch");
    for (const auto& args : std::vector<std::vector<std::string>>{{"filearar", "arch\\a.zip", "dir"},
                                                                    {"filexrar", "in.zip", "dest"}}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(args[0], {"1", args[1], args[2], "0"}), "1");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        // kill with signal 0 only tests that the process exists, and it still succeeds for an
        // unreaped zombie, so a failure means ended and reaped.
        const pid_t pid = std::stoi(bytes_of(pid_file));
        EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped
        // args[0].substr(4, 1) is "a" for filearar and "x" for filexrar, the first argument the
        // script appended to the wrote- name.
        EXPECT_TRUE(stdfs::exists(dir / ("wrote-" + args[0].substr(4, 1)))) << args[0];
        for (const auto& e : stdfs::recursive_directory_iterator(web))
            EXPECT_EQ(e.path().filename().string().find(".~vestra-"), std::string::npos) << args[0] << " " << e.path();
    }
    // The file beside the removed temporary file in dest\sub survives the cleanup.
    EXPECT_EQ(bytes_of(web / "dest" / "sub" / "kept.txt"), "kept");
}

}  // namespace
}  // namespace vestra::testing
