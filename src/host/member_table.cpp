/*
 * Defines, in one ordered list, every member class host can offer: its name, whether it is a
 * method or a property get, whether its calls take frame arguments, which builds have it, and its
 * own parameter names in order. The list is built once, on the first call to host_member_table,
 * and every other view of the members reads it: host_members filters it per build, and
 * member_files finds bodies and writes the markdown reference from it. Parameter lists shared by
 * several members are built once as named vectors, and the SQL Server operations get their common
 * tail from a helper. Only hostval has two rows, one per build, each with its own parameters.
 */
#include "host/member_table.h"

namespace vestra::host {

namespace {

// Short aliases keep each row on one line: m is a method, pg a property get, fn not framed, fy
// framed, and both means both builds.
constexpr Kind m = Kind::method;
// Only the RegisterA to RegisterD rows use pg, so only those four are offered as property gets;
// every other row is a method.
constexpr Kind pg = Kind::property_get;
constexpr Framed fn = Framed::no;
// A fy row takes the build's frame arguments after its own ones, which host_members adds to its
// argument count and parameter names.
constexpr Framed fy = Framed::yes;
// The other two build values are spelled out in full, since only the two hostval rows, pingurl and
// pingipms use them.
constexpr Only both = Only::both;

// Builds the table by value; host_member_table calls it once and keeps the result.
std::vector<Member> build() {
    // The SQL Server operations all end their own parameters with these five.
    auto mssql = [](std::vector<std::string_view> own) {
        // Appended after the own names, so delmssql's list is ftpuser, dbname, sauser, sapassword,
        // sqlservername, port, sqlsname: seven parameters, the five shared ones last.
        for (std::string_view s : {"sauser", "sapassword", "sqlservername", "port", "sqlsname"}) {
            own.push_back(s);
        }
        // `own` is a copy taken by value, so each row gets a fresh list and no two rows share one.
        return own;
    };
    // Application pool parameters shared by creatiisapp and editiisapp, so both take the same
    // seven names in the same order.
    const std::vector<std::string_view> pool_params{
        "appname", "cpubfb", "cputime", "cpucs", "apptype", "ftpuser", "password"};
    // Twelve names shared by ftpspacecreat and ftpresumption; changing this list changes both
    // members.
    const std::vector<std::string_view> ftp_space_params{
        "ftpid",    "ftpuser", "password", "path",   "spacenum", "servuftpnum",
        "servupath", "csnum",  "numid",    "sdomain", "usergroup", "quota"};
    // Shared by filexrar and filearar; the capital F in Filepath is kept as written, because these
    // names are listed to callers as they stand.
    const std::vector<std::string_view> archive_params{"ifid", "rarfilename", "Filepath", "filesize"};
    // Shared by sitetositecopy and sitetositemove, both taking the same four names.
    const std::vector<std::string_view> site_to_site_params{"ifid", "folder", "mbifid", "mbfolder"};

    // Row order is the order every build offers and documents its members in, so a new row belongs
    // where it should appear. Each name must match the name its body is found under, and each row
    // lists only the member's own parameters, never the frame ones, which are added per build.
    return {
        // Server figures, MD5, FTP account stores and other helpers.
        {"ComputerName", m, fn, both, {}},
        {"Drive_change_num", m, fn, both, {"path"}},
        {"RegisterA", pg, fn, both, {}},
        {"RegisterB", pg, fn, both, {}},
        {"RegisterC", pg, fn, both, {}},
        {"RegisterD", pg, fn, both, {}},
        {"Md5_String_Calc", m, fn, both, {"SourceString"}},
        {"Md5_File_Calc", m, fn, both, {"InFile"}},
        {"GetValues", m, fn, both, {}},
        {"MD5Init", m, fn, both, {}},
        {"MD5Final", m, fn, both, {}},
        {"MD5Update", m, fn, both, {"InputLen", "InputBuffer"}},
        {"LongLeftRotate", m, fn, both, {"value", "Bits"}},
        {"kstwoservu", m, fn, both, {"ftpuser", "password", "spacenum", "path", "servpath", "numid", "sdomain"}},
        {"deltwoservu", m, fn, both, {"ftpuser", "servpath", "sdomain"}},
        {"edittwoservpass", m, fn, both, {"ftpuser", "password", "servpath", "sdomain"}},
        {"edittwoservspnum", m, fn, both, {"ftpuser", "spacenum", "servpath", "sdomain"}},
        {"ksservu", m, fn, both, {"ftpuser", "password", "spacenum", "path", "servpath"}},
        {"delservu", m, fn, both, {"ftpuser", "servpath"}},
        {"editservpass", m, fn, both, {"ftpuser", "password", "servpath"}},
        {"editservspnum", m, fn, both, {"ftpuser", "spacenum", "servpath"}},
        {"genekstwoservu", m, fn, both, {"ftpuser", "password", "spacenum", "path", "servpath", "sdomain"}},
        {"genedeltwoservu", m, fn, both, {"ftpuser", "servpath", "sdomain"}},
        {"geneedittwoservpass", m, fn, both, {"ftpuser", "password", "servpath", "sdomain"}},
        {"geneedittwoservspnum", m, fn, both, {"ftpuser", "spacenum", "servpath", "sdomain"}},
        {"foldercreat", m, fn, both, {"ifid", "path", "ftpuser", "webpage"}},
        {"ftpfoldercreat", m, fn, both, {"path", "ftpuser"}},
        {"delTree", m, fn, both, {"CurrPath"}},
        {"delTreefile", m, fn, both, {"CurrPath"}},
        {"ftppas", m, fn, both, {"ftpuser", "password", "usergroup"}},
        {"ftppasedit", m, fn, both, {"ftpuser", "password"}},
        {"ftppasdel", m, fn, both, {"ftpuser"}},
        {"disknum", m, fn, both, {"ftpuser", "path", "spacenum"}},
        {"disknumdel", m, fn, both, {"ftpuser", "path"}},
        {"disknumedit", m, fn, both, {"ftpuser", "path", "spacenum"}},
        {"iisCacls", m, fn, both, {"path", "ftpuser", "domain", "csnum"}},
        {"vestraiisCacls", m, fn, both, {"path", "ftpuser", "domain", "csnum"}},
        {"iisnummax", m, fn, both, {"ifid", "iisnum"}},
        {"iisnetwora", m, fn, both, {"ifid", "maxnum"}},
        {"ftpcreat", m, fn, both, {"ftpid", "ftpuser", "path"}},
        {"ftpdel", m, fn, both, {"ftpid", "ftpuser"}},
        {"username", m, fn, both, {"ifid"}},
        {"userpath", m, fn, both, {"ifid"}},
        {"createiisisapi", m, fn, both, {"ifid"}},
        {"delfoldealldomain", m, fn, both, {"ifid"}},
        {"siteisapiadd", m, fn, both, {"isapiname", "isapipath"}},
        {"spaceknumss", m, fn, both, {"path"}},
        {"GetSubFolders", m, fn, both, {"strFolderName"}},

        // Operations of the panel.
        {"createsite", m, fy, both,
         {"ifid",     "ftpid",   "ftpuser", "password", "idip",        "webport",   "domain",
          "hostdomain", "doc",   "iisnum",  "maxnum",   "spacenum",    "path",      "iissapp",
          "cpubfb",   "cputime", "cpucs",   "log",      "servuftpnum", "servupath", "csnum",
          "numid",    "sdomain", "usergroup", "quota",  "webpage"}},
        {"deletesite", m, fy, both,
         {"ifid", "ftpid", "iissapp", "servuftpnum", "servupath", "delfilenum", "sdomain", "quota"}},
        {"iisstate", m, fy, both, {"ifid", "state"}},
        {"edituserpass", m, fy, both, {"ifid", "password", "iissapp", "servuftpnum", "servupath", "sdomain"}},
        {"siteiisnum", m, fy, both, {"ifid", "iisnum"}},
        {"logyn", m, fy, both, {"ifid", "log"}},
        {"netstate", m, fy, both, {"ifid", "dirname", "netver", "iissapp"}},
        {"iisapp", m, fy, both, {"ifid", "dirname", "iissapp"}},
        {"iisreboot", m, fy, both, {"num"}},
        {"setdoc", m, fy, both, {"ifid", "dirname", "doc"}},
        {"setspace", m, fy, both, {"ifid", "spacenum", "servuftpnum", "servupath", "sdomain", "quota"}},
        {"listdomain", m, fy, both, {"ifid", "ynipprot"}},
        {"listalldomain", m, fy, both, {"ifid", "ynipprot"}},
        {"AddDomain", m, fy, both, {"ifid", "idip", "webport", "domain"}},
        {"deldomain", m, fy, both, {"ifid", "domain"}},
        {"seterr", m, fy, both, {"ifid", "dirname", "err400", "err401", "err403", "err404", "err500"}},
        {"ftpspacecreat", m, fy, both, ftp_space_params},
        {"editftppass", m, fy, both, {"ftpuser", "password", "servuftpnum", "servupath", "sdomain"}},
        {"editftpspace", m, fy, both,
         {"ftpuser", "path", "spacenum", "servuftpnum", "servupath", "sdomain", "quota"}},
        {"delftpspace", m, fy, both,
         {"ftpid", "ftpuser", "path", "servuftpnum", "servupath", "delfilenum", "sdomain", "quota"}},
        {"creatiisapp", m, fy, both, pool_params},
        {"deliisapp", m, fy, both, {"appname"}},
        {"iisappstate", m, fy, both, {"appname", "num"}},
        {"iisapprecycle", m, fy, both, {"appname"}},
        {"dellogfile", m, fy, both, {"ifid", "path"}},
        {"hostresumption", m, fy, both,
         {"ifid",    "ftpid",   "ftpuser", "password", "idip",        "webport",   "hostdomain", "doc",
          "iisnum",  "maxnum",  "spacenum", "path",    "iissapp",     "cpubfb",    "cputime",    "cpucs",
          "log",     "servuftpnum", "servupath", "csnum", "numid",    "sdomain",   "usergroup",  "quota"}},
        {"ftpresumption", m, fy, both, ftp_space_params},
        {"creatsitepath", m, fy, both, {"path"}},
        {"delsitepath", m, fy, both, {"path"}},
        {"creatmssql", m, fy, both, mssql({"ftpuser", "password", "spnum", "path", "dbname"})},
        {"delmssql", m, fy, both, mssql({"ftpuser", "dbname"})},
        {"setmssqlpwd", m, fy, both, mssql({"ftpuser", "oldpassword", "newpassword"})},
        {"setsqlspnum", m, fy, both, mssql({"spnum", "dbname"})},
        {"delmssqllog", m, fy, both, mssql({"dbname"})},
        {"zipmssql", m, fy, both, mssql({"dbname"})},
        {"hhmssql", m, fy, both, mssql({"ftpuser", "password", "spnum", "path", "dbname"})},
        {"addfoldedomain", m, fy, both, {"ifid", "folder", "idip", "domain"}},
        {"delfoldedomain", m, fy, both, {"ifid", "folder", "domain"}},
        {"mysqlcreate", m, fy, both,
         {"ftpuser", "password", "dbname", "mysqluser", "mysqlpassword", "sqlservername", "port", "lor",
          "datapath", "spnum"}},
        {"mysqldel", m, fy, both,
         {"ftpuser", "dbname", "mysqluser", "mysqlpassword", "sqlservername", "port", "lor"}},
        {"mysqlpass", m, fy, both,
         {"ftpuser", "newpassword", "mysqluser", "mysqlpassword", "sqlservername", "port"}},
        {"mysqlspnum", m, fy, both, {"dbname", "spnum", "datapath"}},
        {"filexrar", m, fy, both, archive_params},
        {"filearar", m, fy, both, archive_params},
        {"setiiscacls", m, fy, both, {"path", "ftpuser", "csnum"}},
        {"usermlcacls", m, fy, both, {"path", "ftpuser", "csnum"}},
        {"setaegis", m, fy, both, {"ifid", "dirname", "siteaegis"}},
        {"hostipsec", m, fy, both, {"ifid", "dirname", "IP", "secnum"}},
        {"addhostmime", m, fy, both, {"ifid", "dirname", "fileext", "filetype"}},
        {"delhostmime", m, fy, both, {"ifid", "dirname", "fileext"}},
        {"isapiadd", m, fy, both, {"ifid", "isapiname", "isapipath"}},
        {"isapidel", m, fy, both, {"ifid", "isapiname"}},
        {"execauth", m, fy, both, {"ifid", "dirname", "num"}},
        {"sitedkmax", m, fy, both, {"ifid", "maxnum"}},
        {"editiisapp", m, fy, both, pool_params},
        {"addftpgrop", m, fy, both, {"ftpuser", "usergroup"}},
        {"delftpgrop", m, fy, both, {"ftpuser", "usergroup"}},
        {"addquota", m, fy, both, {"path", "spnum", "tph"}},
        {"editquota", m, fy, both, {"path", "spnum", "tph"}},
        {"delquota", m, fy, both, {"path", "tph"}},
        {"errscriptts", m, fy, both, {"ifid", "dirname", "message"}},
        {"siteusespace", m, fy, both, {"ifid", "spcls"}},
        {"ftpusespace", m, fy, both, {"path", "ftpuser", "spcls"}},
        {"appretime", m, fy, both, {"appname", "retime"}},
        {"stopsiteuser", m, fy, both, {"ifid", "ftpuser", "Snum"}},
        {"mssqlstate", m, fy, both, mssql({"dbname", "stnum"})},
        {"liststiefolder", m, fy, both, {"ifid", "folder"}},
        {"listsitefiles", m, fy, both, {"ifid", "folder"}},
        {"sitecreatefolder", m, fy, both, {"ifid", "folder"}},
        {"sitecopyfolder", m, fy, both, {"ifid", "folder", "mbfolder"}},
        {"sitedelfolder", m, fy, both, {"ifid", "folder"}},
        {"sitemovefolder", m, fy, both, {"ifid", "folder", "mbfolder"}},
        {"sitecreatefiles", m, fy, both, {"ifid", "files"}},
        {"sitecopyfiles", m, fy, both, {"ifid", "files", "mbfiles"}},
        {"sitedelfiles", m, fy, both, {"ifid", "files"}},
        {"sitemovefiles", m, fy, both, {"ifid", "files", "mbfiles"}},
        {"sitefileslist", m, fy, both, {"ifid", "files"}},
        {"sitefilesedit", m, fy, both, {"ifid", "files", "note"}},
        {"sitetositecopy", m, fy, both, site_to_site_params},
        {"sitetositemove", m, fy, both, site_to_site_params},
        {"listapppool", m, fy, both, {}},
        {"listwinserver", m, fy, both, {}},
        {"statewinserver", m, fy, both, {"name", "stnum"}},
        {"setstatemode", m, fy, both, {"name", "stnum"}},
        {"listalluser", m, fy, both, {}},
        {"listusergroup", m, fy, both, {"username"}},
        {"listallgroup", m, fy, both, {}},
        {"adduser", m, fy, both, {"username", "password", "group", "namefull", "note"}},
        {"deluser", m, fy, both, {"username"}},
        {"edituserpassword", m, fy, both, {"username", "password"}},
        {"addmailuser", m, fy, both, {"mailifid", "username", "password", "domain", "mailsize", "endtime"}},
        {"delmailuser", m, fy, both, {"mailifid", "username", "domain"}},
        {"editdomain", m, fy, both, {"mailifid", "username", "domain", "newdomain"}},
        {"edituser", m, fy, both, {"mailifid", "username", "password", "mailsize", "endtime"}},

        // The summary line has a different form in each build and never runs the frame.
        {"hostval", m, fn, Only::master, {"bkwebip", "webfiletype", "bkport"}},
        {"hostval", m, fn, Only::controlled, {}},
        {"sysstatime", m, fn, both, {}},
        {"WMIDateStringToDate", m, fn, both, {"dtmBootup"}},
        {"systemlcnum", m, fn, both, {}},
        {"winsystemver", m, fn, both, {}},
        {"listallprocess", m, fy, both, {}},
        {"stopprocess", m, fy, both, {"processid"}},
        {"asphpath", m, fy, both, {"ifid", "dirname", "state"}},
        {"aspdebug", m, fy, both, {"ifid", "dirname", "clnum", "state"}},
        {"webpath", m, fy, both, {"ifid"}},
        {"testconn", m, fy, both, {}},
        {"pingurl", m, fn, Only::master, {"url"}},
        {"pingipms", m, fn, Only::master, {"IP"}},
        {"tasks", m, fy, both, {"times", "tactive", "tevery", "pathpro"}},
        {"deltasks", m, fy, both, {"taskid"}},
        {"OpenURL", m, fn, both, {"sUrl"}},
    };
}

}  // namespace

// Build label used in the docs; Only::both, and any value outside the three named ones, falls
// through to the single return of "both".
std::string_view builds_text(Only only) {
    switch (only) {
        case Only::master: return "master";
        case Only::controlled: return "controlled";
        case Only::both: break;
    }
    return "both";
}

// Built on the first call and kept for the process. A function-local static is initialised once,
// even if several threads ask first, and the string_views in it point at string literals, so the
// returned reference and every name in it stay valid for the program's run.
const std::vector<Member>& host_member_table() {
    static const std::vector<Member> members = build();
    return members;
}

}  // namespace vestra::host
