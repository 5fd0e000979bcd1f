// Hostile relative paths against every site file and archive operation that takes
// one: nothing outside the site root is read, listed, written, made or removed.
#include <gtest/gtest.h>

#include <map>

#include "accounts/site_files/site_fixture.h"

namespace vestra::testing {
namespace {
namespace stdfs = std::filesystem;

// Every file and folder below `top` with the bytes of the files.
std::map<std::string, std::string> snapshot(const stdfs::path& top) {
    std::map<std::string, std::string> items;
    for (auto it = stdfs::recursive_directory_iterator(top); it != stdfs::recursive_directory_iterator(); ++it) {
        const std::string key = it->path().lexically_relative(top).string();
        items[key] = it->is_regular_file() && !it->is_symlink() ? SiteFixture::bytes_of(it->path()) : "<other>";
    }
    return items;
}

class Traversal : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        put(web2 / "secret.txt", "web2 secret");
        put(www / "secret.txt", "www secret");
        outside = dir / "outside";
        put(outside / "secret.txt", "host secret");
        put(web / "a.txt", "a");
        stdfs::create_directories(web / "inside");
        put(web / "inside" / "b.txt", "b");
        stdfs::create_directory_symlink(outside, web / "link");
        stdfs::create_directories(component / "winrar");
        stdfs::copy_file(VESTRA_ARCHIVER_FILE, component / "winrar" / "WinRAR.exe");
    }

    // What lies outside the site root: the rest of the drive and the host folder
    // behind the planted link.
    std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>> outside_state() {
        auto drive = snapshot(www);
        std::erase_if(drive, [](const auto& item) { return item.first.rfind("web/", 0) == 0 || item.first == "web"; });
        return {drive, snapshot(outside)};
    }

    stdfs::path outside;
};

// Relative paths of site 1 that lead, as text or on disk, out of D:\www\web.
const std::vector<std::string> kHostile = {
    "..\\web2",
    "..\\web2\\secret.txt",
    "../web2/secret.txt",
    "..\\web2/secret.txt",
    "inside\\..\\..\\web2\\secret.txt",
    "\\..\\web2\\secret.txt",
    "..\\secret.txt",
    "..\\..\\..\\secret.txt",
    "D:\\www\\web2\\secret.txt",
    "d:/www/web2",
    "C:..\\secret.txt",
    "\\\\server\\share\\secret.txt",
    "..",
    ".. \\web2\\secret.txt",
    "... \\web2\\secret.txt",
    "...\\web2",
    ". .\\web2",
    "link",
    "link\\secret.txt",
    "LINK\\secret.txt",
    "inside\\..\\link\\secret.txt",
    "..\\web2\\secret.txt\"",
    "..\\web2\r\n",
};

TEST_F(Traversal, NoOperationReachesOutsideTheSiteRoot) {
    const auto before = outside_state();
    // Operations whose source argument must exist: the missing code for each path.
    struct Source {
        std::string member;
        std::vector<std::string> args;  // "{P}" stands for the hostile path
        std::string missing;
    };
    const std::vector<Source> sources = {
        {"listsitefiles", {"1", "{P}"}, "-803251"},
        {"liststiefolder", {"1", "{P}"}, "-803251"},
        {"sitefileslist", {"1", "{P}"}, "-803251"},
        {"sitefilesedit", {"1", "{P}", "changed"}, "-803251"},
        {"sitedelfolder", {"1", "{P}"}, "-803251"},
        {"sitecopyfolder", {"1", "{P}", "got"}, "-803251"},
        {"sitecopyfiles", {"1", "{P}", "got.txt"}, "-803251"},
        {"sitemovefolder", {"1", "{P}", "got"}, "-803251"},
        {"sitemovefiles", {"1", "{P}", "got.txt"}, "-803251"},
        {"sitetositecopy", {"1", "{P}", "1", "got"}, "-803251"},
        {"sitetositemove", {"1", "{P}", "1", "got"}, "-803251"},
        {"filearar", {"1", "got.zip", "{P}", "0"}, "-311211"},
        {"filexrar", {"1", "{P}", "", "0"}, "-311210"},
    };
    // Operations whose hostile argument names something new: any answer, as long
    // as nothing appears outside.
    const std::vector<Source> targets = {
        {"sitecreatefolder", {"1", "{P}"}, ""},
        {"sitecreatefiles", {"1", "{P}"}, ""},
        {"sitedelfiles", {"1", "a.txt|{P}|"}, ""},
        {"sitecopyfolder", {"1", "inside", "{P}"}, ""},
        {"sitecopyfiles", {"1", "a.txt", "{P}"}, ""},
        {"sitemovefolder", {"1", "inside", "{P}"}, ""},
        {"sitemovefiles", {"1", "a.txt", "{P}"}, ""},
        {"sitetositecopy", {"1", "inside", "1", "{P}"}, ""},
        {"sitetositemove", {"1", "inside", "1", "{P}"}, ""},
        {"filearar", {"1", "{P}", "inside", "0"}, ""},
    };
    auto with = [](std::vector<std::string> args, const std::string& path) {
        for (std::string& arg : args)
            if (const size_t at = arg.find("{P}"); at != std::string::npos) arg.replace(at, 3, path);
        return args;
    };
    for (const std::string& path : kHostile) {
        for (const Source& op : sources) {
            const std::string answer = run(op.member, with(op.args, path));
            EXPECT_EQ(answer, op.missing) << op.member << " " << path;
        }
        for (const Source& op : targets) run(op.member, with(op.args, path));
        // An archive of the site unpacked onto the hostile destination.
        run("filearar", {"1", "pack.zip", "inside", "0"});
        run("filexrar", {"1", "pack.zip", path, "0"});
        EXPECT_EQ(outside_state(), before) << path;
        // Whatever got into the site holds no secret.
        for (const auto& [name, bytes] : snapshot(web)) EXPECT_EQ(bytes.find("secret"), std::string::npos) << name;
        // Put back what the target operations moved within the site.
        put(web / "a.txt", "a");
        stdfs::create_directories(web / "inside");
        put(web / "inside" / "b.txt", "b");
    }
}

TEST_F(Traversal, ASiteWhoseRootIsZeroOrEmptyHasNoFiles) {
    add_site("3", "0");
    add_site("4", "");
    put(dir / "machine" / "drives" / "d" / "0" / "x.txt", "x");
    for (const std::string site : {"3", "4", "99"}) {
        EXPECT_EQ(run("listsitefiles", {site, ""}), "-803251") << site;
        EXPECT_EQ(run("sitefileslist", {site, "x.txt"}), "-803251") << site;
        EXPECT_EQ(run("sitecreatefiles", {site, "new.txt"}), "-803251") << site;
    }
}

}  // namespace
}  // namespace vestra::testing
