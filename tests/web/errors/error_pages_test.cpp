// seterr: the 38 custom error rows of a site's root or folder.
#include "platform/fs/paths.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

// Status, sub-code and default page of each row, in order.
constexpr const char* kDefaultRows[] = {
    "400,0,400.htm",     "401,1,401-1.htm",   "401,2,401-2.htm",   "401,3,401-3.htm",   "401,4,401-4.htm",
    "401,5,401-5.htm",   "401,7,401-1.htm",   "403,1,403-1.htm",   "403,2,403-2.htm",   "403,3,403-3.htm",
    "403,4,403-4.htm",   "403,5,403-5.htm",   "403,6,403-6.htm",   "403,7,403-7.htm",   "403,8,403-8.htm",
    "403,9,403-9.htm",   "403,10,403-10.htm", "403,11,403-11.htm", "403,12,403-12.htm", "403,13,403-13.htm",
    "403,15,403-15.htm", "403,16,403-16.htm", "403,17,403-17.htm", "403,18,403.htm",    "403,19,403.htm",
    "403,20,403-20.htm", "404,0,404b.htm",    "404,2,404b.htm",    "404,3,404b.htm",    "500,0,500.htm",
    "500,12,500-12.htm", "500,13,500-13.htm", "500,15,500-15.htm", "500,16,500.htm",    "500,17,500.htm",
    "500,18,500.htm",    "500,19,500.htm",    "500,100,500.htm",
};

class ErrorPages : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "C:\\www\\a\\web");
        folder = (component / "siteerrorlist").string() + "\\";
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    metabase::List rows(const std::string& path) { return node(path).get("HttpErrors").list(); }
    std::string seterr(const char* dirname, std::vector<Variant> pages) {
        std::vector<Variant> args{Variant("7"), Variant(dirname)};
        args.insert(args.end(), pages.begin(), pages.end());
        return text_of(call("seterr", args));
    }
    // The default rows, with `custom` in place of the rows of status `status`.
    metabase::List expected(const std::string& status = "", const std::string& custom = "") {
        metabase::List out;
        for (const std::string row : kDefaultRows) {
            const size_t comma = row.rfind(',');
            const bool own = !status.empty() && row.compare(0, 3, status) == 0;
            out.push_back(row.substr(0, comma) + ",FILE," + (own ? custom : folder + row.substr(comma + 1)));
        }
        return out;
    }
    std::string folder;  // the default page folder, as the rows name it
};

TEST_F(ErrorPages, FiveEmptyArgumentsGiveTheDefaultPages) {
    EXPECT_EQ(seterr("", {Variant(), Variant(""), Variant(""), Variant(""), Variant("")}), "1");
    EXPECT_EQ(rows("7/ROOT"), expected());
}

TEST_F(ErrorPages, OneGroupTakesTheSitesOwnPage) {
    EXPECT_EQ(seterr("", {Variant(""), Variant(""), Variant(""), Variant("err\\nf..page.htm"), Variant("")}), "1");
    EXPECT_EQ(rows("7/ROOT"), expected("404", "C:\\www\\a\\web\\err\\nf..page.htm"));
    EXPECT_EQ(rows("7/ROOT")[26], "404,0,FILE,C:\\www\\a\\web\\err\\nf..page.htm");
}

TEST_F(ErrorPages, AFolderListStillPointsBelowTheSiteRoot) {
    EXPECT_EQ(seterr("sub", {Variant(""), Variant("401.htm"), Variant(""), Variant(""), Variant("")}), "1");
    EXPECT_EQ(rows("7/ROOT/sub"), expected("401", "C:\\www\\a\\web\\401.htm"));
    EXPECT_EQ(node("7/ROOT/sub").get("AppFriendlyName").text(), "sub");
    EXPECT_TRUE(rows("7/ROOT").empty());
}

TEST_F(ErrorPages, DefaultFolderOnADriveIsAWindowsPath) {
    component = win("C:\\vestra");
    std::filesystem::create_directories(component);
    host = make_host();
    EXPECT_EQ(seterr("", {Variant(""), Variant(""), Variant(""), Variant(""), Variant("")}), "1");
    EXPECT_EQ(rows("7/ROOT")[0], "400,0,FILE,C:\\vestra\\siteerrorlist\\400.htm");
}

TEST_F(ErrorPages, PagesThatLeaveTheRootOrBreakTheRowAreRefused) {
    for (const char* page : {"..", "..\\x.htm", "a/../../x.htm", "a\\..", "...", ". .", "a\\ .\\b.htm", "/..\\x.htm",
                             "\\\\server\\share\\x.htm", "//x.htm", "\\\\.\\x.htm", "/", "\\", ".", "./", "\\.\\",
                             "C:\\x.htm", "/C:\\x.htm", "x.htm:s", "a,b.htm", "a\r\nb.htm", "a\tb"}) {
        SCOPED_TRACE(page);
        for (size_t group = 0; group < 5; ++group) {
            std::vector<Variant> pages(5, Variant(""));
            pages[group] = Variant(page);
            EXPECT_EQ(seterr("", pages), "-601235");
        }
    }
    EXPECT_TRUE(rows("7/ROOT").empty());
}

TEST_F(ErrorPages, ALeadingSeparatorAndDotSegmentsNameTheSameFileWithoutThem) {
    const struct {
        const char* page;
        const char* stored;
    } cases[] = {
        {"/404.htm", "404.htm"},
        {"\\404.htm", "404.htm"},
        {"./404.htm", "404.htm"},
        {"\\.\\err\\.\\nf.htm", "err\\nf.htm"},
        {"err/./nf.htm", "err/nf.htm"},
        {"err\\nf.htm\\.", "err\\nf.htm"},
        {"/err\\nf..page.htm", "err\\nf..page.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(seterr("", {Variant(""), Variant(""), Variant(""), Variant(c.page), Variant("")}), "1");
        EXPECT_EQ(rows("7/ROOT"), expected("404", std::string("C:\\www\\a\\web\\") + c.stored));
    }
}

TEST_F(ErrorPages, MissingSiteAndNodeErrorsAndAFailedSave) {
    const std::vector<Variant> none(5, Variant(""));
    std::vector<Variant> args{Variant("9"), Variant("")};
    args.insert(args.end(), none.begin(), none.end());
    EXPECT_EQ(text_of(call("seterr", args)), "-601100");
    args[1] = Variant("sub");
    EXPECT_EQ(text_of(call("seterr", args)), "-601100");

    // An existing folder node that cannot be made an application.
    node("7/ROOT").create("IIsWebVirtualDir", "sub").set_info();
    platform::machine::add_fault_rule(machine->store(), {0, "metabase", "AppCreate", "*/7/ROOT/sub", -7, "x"});
    EXPECT_EQ(seterr("sub", none), "-601100");
    platform::machine::clear_fault_rules(machine->store());

    platform::machine::add_fault_rule(machine->store(), {0, "metabase", "SetInfo", "*/7/ROOT", -7, "x"});
    EXPECT_EQ(seterr("", none), "1");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_TRUE(rows("7/ROOT").empty());
}

}  // namespace
}  // namespace vestra::testing
