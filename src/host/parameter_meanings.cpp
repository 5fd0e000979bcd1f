/*
 * Holds the help texts for the parameters of the host class's members and looks them up. Two
 * tables are each built once, on first use: own meanings tie one parameter name to a list of
 * member names, and shared meanings tie a parameter name alone to its text. A third table holds
 * the frame arguments, each tagged with the build that uses it. parameter_meaning searches the own
 * table first and falls back to the shared one, so a member-specific text overrides the general
 * text for the same name. Texts mark paths and literal values with backticks, which plain_text
 * strips when plain output is wanted.
 */
#include "host/parameter_meanings.h"

#include <algorithm>

namespace vestra::host {
namespace {

// Each entry pairs a parameter name with the text used by any member that has no own entry for
// that name. The lookup scans this vector in order and stops at the first equal name, so if a name
// were ever listed twice only the earlier text could be returned. Doubled backslashes and escaped
// quotes are only C++ escapes, so the text itself holds single backslashes: `path\\ftpuser` reads
// as path, one backslash, ftpuser. Rules such as "empty: 80" only describe the parameter; nothing
// here checks values.
std::vector<SharedMeaning> build_shared() {
    return {
        {"ifid", "site number (IIS web site id)"},
        {"ftpid", "number of an existing IIS FTP site that holds the account's FTP folder (servuftpnum 0)"},
        {"ftpuser", "site account: one name for the Windows account, home folder and FTP account"},
        {"password", "password of the site account"},
        {"path", "base folder that holds the home folders; the home folder is `path\\ftpuser`"},
        {"idip", "IP address of the binding: an IPv4 or IPv6 address; empty: any address of the server"},
        {"webport", "TCP port of the binding: a whole number from 1 to 65535; empty: 80"},
        {"hostdomain", "hosting domain: the site answers to ftpuser.hostdomain (letters, digits, \"-\", \".\")"},
        {"doc", "default documents joined by \",\"; empty: index.htm,index.html,index.asp,index.aspx,index.php"},
        {"iisnum", "connection limit of the site; 0: no limit"},
        {"maxnum", "bandwidth limit of the site in KB per second; 0: no limit"},
        {"spacenum", "space of the account in MB (quota and FTP account)"},
        {"iissapp",
         "application pool: empty none; 1-3 a pool named ftpuser (network service, local service, local system); "
         "4 one that runs as ftpuser; other: an existing pool's name"},
        {"cpubfb", "CPU limit of the pool in percent; empty: left as it is"},
        {"cputime", "CPU reset interval of the pool (IIS's CPUResetInterval, minutes); not a number: left as it is"},
        {"cpucs", "CPU action of the pool at its limit (IIS's CPUAction): 0 or 1; other: left as it is"},
        {"log", "IIS logging: 1 on, 0 off; other: unchanged"},
        {"servuftpnum",
         "FTP server kind: 0 IIS FTP (ftpid), 1 `servupath\\ServUdaemon.ini`, 2 `servupath\\Users\\<sdomain>`, "
         "3 `servupath\\Accounts\\<sdomain>\\users`; other: none"},
        {"servupath", "folder of the FTP server program (kinds 1-3), without a trailing `\"\\\"`"},
        {"sdomain", "domain folder name of the FTP server (kinds 2 and 3): one folder name, not \".\" or \"..\""},
        {"csnum", "rights level of the account's entry: 1 read, 2 read and write, 3 read, write and delete, 4 modify"},
        {"numid", "account number of the archive record (kind 2): decimal digits"},
        {"usergroup", "existing local Windows group that the account joins"},
        {"quota", "quota kind: 2 directory quota on the home folder; other: volume quota on its drive"},
        {"webpage", "welcome template copied into the site root: a folder of the component's welcome folder; empty: none"},
        {"delfilenum", "1 also deletes the home folder with all its files; other: the files stay"},
        {"spcls", "1 the plain size of the files; other: used space with files rounded up to whole clusters"},
        {"dirname", "sub-folder below the site root (an application node is made for it); empty: the site itself"},
        {"appname", "name of an existing application pool"},
        {"apptype",
         "pool identity: 1 network service, 2 local service, 3 local system, 4 the account ftpuser; "
         "other or empty: network service"},
        {"num", "1 start, 0 stop"},
        {"spnum", "quota limit in MB; not a number: no command is run"},
        {"tph", "`\"*\"` puts the quota on `path\\*`; other, usually empty: on `path\\.`"},
        {"ynipprot", "empty or 1: host names only; other: whole bindings (address:port:host name)"},
        {"folder", "relative path of a folder below the site root; empty: the site root"},
        {"files", "relative path of a file below the site root"},
        {"mbifid", "site number of the target site"},
        {"isapiname", "filter name as it stands in FilterLoadOrder (exact case)"},
        {"isapipath", "full path of the filter's DLL"},
        {"rarfilename", "relative path of the archive file below the site root"},
        {"sauser", "SQL Server administrator login to connect with"},
        {"sapassword", "password of that login"},
        {"sqlservername", "host name or address of the SQL Server; empty: this machine"},
        {"port", "TCP port of the SQL Server; empty: none given"},
        {"sqlsname", "named instance of SQL Server; empty: the default instance"},
        {"dbname", "SQL Server database name; not master, model, msdb or tempdb"},
        {"mysqluser", "MySQL administrator account to connect with"},
        {"mysqlpassword", "password of that account"},
        {"lor", "host of the customer's account: 2 any host (\"%\"); empty or other number: Localhost"},
        {"datapath", "MySQL data folder, without a trailing `\"\\\"`; the database's folder is `datapath\\dbname`"},
        {"newpassword", "the new password"},
        {"mailifid", "site number of the webmail site, whose vestrahostmail folder gets the mail script"},
        {"username", "local Windows account name"},
        {"mailsize", "mailbox size (the mail server gets 1000 times it); not a number: size left out"},
        {"endtime", "expiry date text as the mail server takes it"},
        {"name", "service name"},
    };
}

// Each entry lists the members it applies to, then one parameter name, then the text. The same
// parameter name can carry different texts for different member groups, as servpath does for the
// three FTP store kinds. An entry matches only when the parameter name and one of the listed
// member names both equal the request exactly, case included, and the first such entry in vector
// order wins. That order therefore decides the result if a member and parameter pair ever appears
// twice. The comment lines only group entries for reading and have no effect on lookup.
std::vector<OwnMeaning> build_own() {
    // Worked case: ifid is listed here only for foldercreat, createsite, hostresumption,
    // delfoldealldomain and stopsiteuser. So parameter_meaning("createsite", "ifid") returns the
    // text about the first free number being written back, while parameter_meaning("deletesite",
    // "ifid") finds no own entry and returns the shared "site number (IIS web site id)".
    return {
        // Server figures and MD5.
        {{"Drive_change_num"}, "path", "any path on the drive; its first three characters (for example `D:\\`) name it"},
        {{"Md5_String_Calc"}, "SourceString", "text whose bytes in the ANSI code page are digested"},
        {{"Md5_File_Calc"}, "InFile", "full path of the file to digest"},
        {{"MD5Update"}, "InputLen", "how many bytes of InputBuffer to feed, from the first"},
        {{"MD5Update"}, "InputBuffer", "array of bytes"},
        {{"LongLeftRotate"}, "value", "32-bit word to rotate; the rotated word is written back"},
        {{"LongLeftRotate"}, "Bits", "places to rotate, taken modulo 32 and written back; 0 or less: no rotation"},
        {{"WMIDateStringToDate"}, "dtmBootup", "WMI date-time text: yyyymmddHHMMSS, the rest ignored"},
        {{"hostval"}, "bkwebip", "address of a controlled server whose line is fetched; empty: this server's line"},
        {{"hostval"}, "webfiletype", "extension of the receiving page there (for example asp)"},
        {{"hostval"}, "bkport", "TCP port of that server's web site"},
        {{"pingurl"}, "url", "host name to resolve (letters, digits, \".\", \"-\", \":\"; not starting with \"-\")"},
        {{"pingipms"}, "IP", "host name or address to ping (letters, digits, \".\", \"-\", \":\"; not starting with \"-\")"},
        {{"OpenURL"}, "sUrl", "URL to fetch with HTTP GET"},

        // FTP account stores.
        {{"ksservu", "kstwoservu", "genekstwoservu", "deltwoservu", "edittwoservpass", "edittwoservspnum", "delservu",
          "editservpass", "editservspnum", "genedeltwoservu", "geneedittwoservpass", "geneedittwoservspnum"},
         "ftpuser",
         "FTP account name: letters, digits and \"-\""},
        {{"ksservu", "delservu", "editservpass", "editservspnum"},
         "servpath",
         "folder of the FTP server that holds ServUdaemon.ini (the file must exist)"},
        {{"kstwoservu", "deltwoservu", "edittwoservpass", "edittwoservspnum"},
         "servpath",
         "folder of the FTP server; account files lie in `servpath\\Users\\<sdomain>` (made when missing)"},
        {{"genekstwoservu", "genedeltwoservu", "geneedittwoservpass", "geneedittwoservspnum"},
         "servpath",
         "folder of the FTP server; account files lie in `servpath\\Accounts\\<sdomain>\\users` (made when missing)"},
        {{"ksservu", "kstwoservu", "genekstwoservu"}, "path", "base folder of the home folder `path\\ftpuser`; no \"|\" (kind 3: no \",\" either)"},
        {{"ksservu", "kstwoservu", "genekstwoservu", "edittwoservspnum", "editservspnum", "geneedittwoservspnum"},
         "spacenum",
         "space of the FTP account in MB"},
        {{"ksservu", "kstwoservu", "genekstwoservu", "edittwoservpass", "editservpass", "geneedittwoservpass"},
         "password",
         "password of the FTP account"},

        // Home folders, Windows accounts and quotas.
        {{"foldercreat"}, "ifid", "site number, for the log folder `logfiles\\W3SVC<ifid>`"},
        {{"foldercreat", "ftpfoldercreat"}, "ftpuser", "account whose home folder `path\\ftpuser` is made"},
        {{"delTree"}, "CurrPath", "full path of the folder to delete with everything in it"},
        {{"delTreefile"}, "CurrPath", "full path of the folder whose own files are deleted (sub-folders stay)"},
        {{"ftppas", "ftppasedit", "ftppasdel", "addftpgrop", "delftpgrop"},
         "ftpuser",
         "local Windows account; not a built-in or service account"},
        {{"delftpgrop"}, "usergroup", "local Windows group that the account leaves"},
        {{"ftppas", "ftppasedit"}, "password", "password of the Windows account"},
        {{"disknum", "disknumdel", "disknumedit"},
         "ftpuser",
         "Windows account of the quota entry; not a built-in or service account"},
        {{"disknum", "disknumdel", "disknumedit"}, "path", "any path on the drive whose volume quota is set"},
        {{"disknum", "disknumedit"}, "spacenum", "quota limit and warning level in MB"},
        {{"vestraiisCacls"}, "path", "folder that gets the entry"},
        {{"iisCacls"}, "path", "base folder: the entry goes on the home folder `path\\ftpuser`"},
        {{"vestraiisCacls", "iisCacls", "setiiscacls"}, "ftpuser", "account or group granted (for example Everyone)"},
        {{"vestraiisCacls", "iisCacls"}, "domain", "domain of the account, or the computer name for a local one"},
        {{"setiiscacls"}, "path", "folder that gets an inherited allow entry (the account looked up on this computer)"},
        {{"usermlcacls"}, "path", "folder whose entry of the account changes"},
        {{"usermlcacls"}, "ftpuser", "account name of the entry to change (exact case; the first entry only)"},
        {{"usermlcacls"}, "csnum", "new rights level: 1 read, 2 read and write, 3 read, write and delete, 4 modify; other: unchanged"},
        {{"spaceknumss"}, "path", "folder whose used space is counted, in KB"},
        {{"GetSubFolders"}, "strFolderName", "folder whose sub-folders' used space is counted, in bytes"},
        {{"addquota", "editquota", "delquota"}, "path", "folder of the directory quota"},
        {{"ftpcreat", "ftpdel"}, "ftpuser", "FTP folder name, the account whose home folder it shows"},
        {{"ftpcreat"}, "path", "base folder; the FTP folder points at `path\\ftpuser`"},

        // Sites.
        {{"createsite"}, "ifid", "wanted site number: the first free number from it up is used and written back"},
        {{"hostresumption"}, "ifid", "number of the site to put back; no site of that number may exist"},
        {{"createsite", "hostresumption"},
         "ftpuser",
         "site account: Windows account, anonymous user, home folder, pool, FTP account (letters, digits, \"-\")"},
        {{"createsite"}, "iisnum", "connection limit of the site; 0: not set (the IIS default stays)"},
        {{"createsite"}, "maxnum", "bandwidth limit of the site in KB per second; 0: not set (the IIS default stays)"},
        {{"createsite"}, "domain", "further domain, bound with and without \"www.\" (letters, digits, \"-\", \".\"); empty: none"},
        {{"createsite", "hostresumption"}, "usergroup", "existing local Windows group that the site account joins"},
        {{"deletesite"}, "iissapp", "the site's pool choice at creation: 1-4 delete the pool named after the account; other: none"},
        {{"edituserpass"}, "iissapp", "the site's pool choice at creation: 4 gives its pool the new password; other: no pool changed"},
        {{"edituserpass"}, "password", "new password of the site account (anonymous user, Windows account, FTP, pool of kind 4)"},
        {{"iisstate"}, "state", "1 start, 0 stop; other: nothing done"},
        {{"iisreboot"}, "num", "1 restart IIS, 0 restart the server; other: nothing started"},
        {{"creatsitepath"}, "path", "full path of the folder to make (its parent must exist)"},
        {{"delsitepath"}, "path", "full path of the folder to delete with everything in it"},
        {{"dellogfile"}, "path", "base folder of the site's home folder; deletes the files of `path\\<account>\\logfiles\\W3SVC<ifid>`"},
        {{"AddDomain"}, "domain", "host name to bind (letters, digits, \"-\", \".\")"},
        {{"deldomain"}, "domain", "host name whose bindings are removed"},
        {{"addfoldedomain"}, "folder", "existing sub-folder below the site root that the host name serves"},
        {{"addfoldedomain"}, "domain", "host name bound to the site and mapped to the folder"},
        {{"delfoldedomain"}, "folder", "sub-folder of the mapping to remove"},
        {{"delfoldedomain"}, "domain", "host name whose mapping and bindings are removed"},
        {{"delfoldealldomain"}, "ifid", "site number whose sub-domain mappings are all removed"},
        {{"iisapp", "netstate"}, "iissapp", "name of the application pool for the site or folder"},
        {{"netstate"}, "netver", "framework folder name below `windir\\Microsoft.NET\\Framework` (for example `v2.0.50727`)"},
        {{"setaegis"}, "siteaegis", "script-map entries, each ended by \"|\" (\"extension,path,flags,verbs|\"); no \"|\": none"},
        {{"hostipsec"}, "IP", "addresses of the list, each ended by \"|\"; no \"|\": the whole text is one address"},
        {{"hostipsec"}, "secnum", "1 admit all but the deny list IP, 0 refuse all but the grant list IP; other: unchanged"},
        {{"execauth"}, "num", "1 scripts may run, 0 they may not; any other value is refused"},
        {{"asphpath"}, "state", "0 forbids parent paths (\"..\") in ASP pages; other number allows them"},
        {{"aspdebug"}, "clnum", "which debugging: 1 client-side, 2 server-side, 3 both; other: nothing changes"},
        {{"aspdebug"}, "state", "1 on, 0 off; other: nothing changes"},
        {{"errscriptts"}, "message", "text sent instead of script errors; empty: detailed errors go to the browser"},
        {{"addhostmime", "delhostmime"}, "fileext", "file extension as the MIME map holds it, exact case (for example .flv)"},
        {{"addhostmime"}, "filetype", "MIME type served for it (for example video/x-flv)"},
        {{"seterr"}, "err400", "page below the site root for 400 errors; empty: the default page (no \"..\" segment)"},
        {{"seterr"}, "err401", "page below the site root for 401 errors; empty: the default pages (no \"..\" segment)"},
        {{"seterr"}, "err403", "page below the site root for 403 errors; empty: the default pages (no \"..\" segment)"},
        {{"seterr"}, "err404", "page below the site root for 404 errors; empty: the default page (no \"..\" segment)"},
        {{"seterr"}, "err500", "page below the site root for 500 errors; empty: the default pages (no \"..\" segment)"},
        {{"creatiisapp"}, "appname", "name of the new application pool"},
        {{"creatiisapp", "editiisapp"}, "ftpuser", "account the pool runs as (apptype 4); empty: none written"},
        {{"creatiisapp", "editiisapp"}, "password", "password of that account (apptype 4)"},
        {{"appretime"}, "retime", "restart times of the pool, each ended by \"|\" (for example 03:00|); empty: none"},
        {{"siteisapiadd"}, "isapiname", "service-wide filter name to add (exact case)"},
        {{"isapiadd"}, "isapipath", "full path of the filter's DLL; Everyone gets rights level 4 on it"},

        // FTP space.
        {{"ftpspacecreat", "ftpresumption"},
         "ftpuser",
         "account: Windows account, home folder and FTP account (letters, digits, \"-\")"},
        {{"ftpusespace"}, "path", "base folder; with an empty ftpuser the folder measured"},
        {{"ftpusespace"}, "ftpuser", "account whose home folder `path\\ftpuser` is measured; empty: path itself"},
        {{"editftppass", "editftpspace"}, "ftpuser", "FTP account name"},
        {{"editftppass"}, "password", "new password: of the Windows account for kind 0, of the store's account for 1-3"},
        {{"ftpspacecreat", "ftpresumption"}, "password", "password of the account (Windows account and FTP account)"},
        {{"setspace"}, "spacenum", "new space of the site's account in MB"},
        {{"editftpspace"}, "spacenum", "new space of the account in MB"},

        // Site files.
        {{"listsitefiles"}, "folder", "folder below the site root whose files are listed; empty: the root"},
        {{"liststiefolder"}, "folder", "folder below the site root whose sub-folders are listed; empty: the root"},
        {{"sitedelfolder"}, "folder", "folder below the site root to delete with its content; empty: the site root itself"},
        {{"sitecreatefolder"}, "folder", "new folder below the site root; none of `:*?<>|`"},
        {{"sitecreatefiles"}, "files", "new empty text file below the site root; none of `:*?<>|`"},
        {{"sitedelfiles"}, "files", "files below the site root, each ended by \"|\"; missing ones are skipped"},
        {{"sitefileslist"}, "files", "text file below the site root to read"},
        {{"sitefilesedit"}, "files", "existing text file below the site root to overwrite"},
        {{"sitefilesedit"}, "note", "new text of the file; empty: one blank"},
        {{"sitecopyfolder", "sitemovefolder"},
         "mbfolder",
         "target path below the site root, none of `:*?<>|`; ending in `\"\\\"`: into that existing folder"},
        {{"sitecopyfiles", "sitemovefiles"},
         "mbfiles",
         "target path below the site root, none of `:*?<>|`; ending in `\"\\\"`: into that existing folder"},
        {{"sitetositecopy", "sitetositemove"}, "folder", "folder below the root of site ifid"},
        {{"sitetositecopy", "sitetositemove"}, "mbfolder", "target below the root of site mbifid; ending in `\"\\\"`: into that folder"},
        {{"filexrar"}, "Filepath", "folder below the site root to unpack into; empty: the site root"},
        {{"filearar"}, "Filepath", "existing folder below the site root to pack"},
        {{"filexrar"}, "filesize", "the archive must be smaller than this many MB; 0: no limit"},
        {{"filearar"}, "filesize", "the folder must be smaller than this many MB; 0: no limit"},

        // Databases.
        {{"creatmssql", "hhmssql", "delmssql", "setmssqlpwd"},
         "ftpuser",
         "customer's SQL Server login (and database user); not sa or sauser"},
        {{"creatmssql", "hhmssql"}, "password", "password of the customer's login"},
        {{"creatmssql"}, "path", "folder for the files `dbname_Data.MDF` and `dbname_Log.LDF`, without a trailing `\"\\\"`"},
        {{"hhmssql"}, "path", "folder that holds `dbname_Data.MDF` and `dbname_Log.LDF`, without a trailing `\"\\\"`"},
        {{"creatmssql", "hhmssql", "setsqlspnum"}, "spnum", "size cap of the data and of the log file in MB, a whole number"},
        {{"setmssqlpwd"}, "oldpassword", "current password of the login"},
        {{"mssqlstate"}, "stnum", "0 takes the database offline; other: online"},
        {{"mysqlcreate", "mysqldel", "mysqlpass"}, "ftpuser", "customer's MySQL account; not root, empty or mysqluser"},
        {{"mysqlcreate"}, "password", "password of the customer's account"},
        {{"mysqlcreate", "mysqldel"},
         "dbname",
         "MySQL database: one folder name; not mysql, information_schema, performance_schema or sys"},
        {{"mysqlspnum"}, "dbname", "MySQL database: one folder name, its folder `datapath\\dbname`"},
        {{"mysqlcreate", "mysqlspnum"}, "spnum", "directory quota of `datapath\\dbname` in MB"},
        {{"mysqlcreate", "mysqldel", "mysqlpass"}, "sqlservername", "host name or address of the MySQL server; empty: localhost"},
        {{"mysqlcreate", "mysqldel", "mysqlpass"}, "port", "TCP port of the MySQL server; empty: 3306"},

        // Mail.
        {{"addmailuser", "delmailuser", "editdomain", "edituser"}, "username", "mail account name as the mail server knows it"},
        {{"addmailuser"}, "password", "mailbox password"},
        {{"edituser"}, "password", "new mailbox password; empty: unchanged"},
        {{"addmailuser", "delmailuser", "editdomain"}, "domain", "mail domain of the account"},
        {{"editdomain"}, "newdomain", "mail domain to move the account to"},
        {{"edituser"}, "mailsize", "mailbox size (the mail server gets 1000 times it); empty or not a number: unchanged"},
        {{"edituser"}, "endtime", "expiry date text as the mail server takes it; empty: unchanged"},

        // Windows users, services, processes and jobs.
        {{"adduser"}, "username", "name of the new local Windows account"},
        {{"deluser"}, "username", "local Windows account to delete; not a built-in or service account"},
        {{"edituserpassword"}, "username", "local Windows account; not one whose password IIS or a service keeps"},
        {{"adduser"}, "password", "password of the new account"},
        {{"edituserpassword"}, "password", "new password of the account"},
        {{"adduser"}, "group", "local group the account joins; empty: none"},
        {{"adduser"}, "namefull", "full name of the account; empty: none"},
        {{"adduser"}, "note", "description of the account; empty: none"},
        {{"stopsiteuser"}, "ifid", "site whose account is changed; empty: ftpuser names it"},
        {{"stopsiteuser"}, "ftpuser", "Windows account to change when ifid is empty; not a built-in or service account"},
        {{"stopsiteuser"}, "Snum", "1 disables the account; any other number enables it"},
        {{"statewinserver"}, "stnum", "1 start, 0 stop; any other value is refused"},
        {{"setstatemode"}, "stnum", "start mode: 1 automatic (starts it), 2 manual, 3 disabled (stops it); other: unchanged"},
        {{"stopprocess"}, "processid", "id of the process to end: decimal digits"},
        {{"tasks"}, "times", "time of day of the job in at.exe's form (for example 03:00)"},
        {{"tasks"}, "tactive", "any text lets the job use the desktop (/interactive); empty: it does not"},
        {{"tasks"}, "tevery", "days in at.exe's form (for example M,W,F or 1,15); empty: every day"},
        {{"tasks"}, "pathpro", "program or command line of the job"},
        {{"deltasks"}, "taskid", "job number that at.exe gave; empty: every job is deleted"},
    };
}

}  // namespace

const std::vector<SharedMeaning>& shared_meanings() {
    // Only the first call builds the vector, and the language guarantees that this initialisation
    // runs once even when threads call at the same time; later calls return the same object. The
    // reference stays valid until the program exits, so callers may keep it, and views into its
    // entries, without copying.
    static const std::vector<SharedMeaning> meanings = build_shared();
    return meanings;
}

const std::vector<OwnMeaning>& own_meanings() {
    // Built once in the same way as the shared table but independently, so calling this accessor
    // does not build the shared table.
    static const std::vector<OwnMeaning> meanings = build_own();
    return meanings;
}

// Lists the frame arguments, each tagged with the one build that uses it: four for the master
// build, which name and reach a controlled server, and two for the controlled build, which
// identify and check the calling master. None is tagged both, so a caller can take the arguments
// of one build by filtering on the Only tag. parameter_meaning never reads this table, so a frame
// argument's text is found only here.
const std::vector<FrameArgument>& frame_arguments() {
    // bkwebip, webfiletype and bkport also appear in build_own as hostval's own parameters, with
    // texts of their own. The two uses are kept apart, so editing one text leaves the other as it
    // is.
    static const std::vector<FrameArgument> arguments{
        {Only::master, "bkwebip", "address (IP or host name) of the controlled server to run on; empty or left off: here"},
        {Only::master, "bkpass", "access password of that controlled server; only its digest is sent"},
        {Only::master, "webfiletype", "extension of the receiving page there (for example asp)"},
        {Only::master, "bkport", "TCP port of the controlled server's web site"},
        {Only::controlled, "serverip", "address of the calling master, as the receiving page passes it"},
        {Only::controlled, "serverpass", "access digest that came with the request; must match pi_config.ini"},
    };
    return arguments;
}

// Returns the text for one parameter of one member, or an empty view when neither table knows the
// parameter, which callers can test with empty(). The member name matters only in the first pass;
// the shared pass ignores it, so even an unknown member gets shared texts. For example,
// parameter_meaning("nosuch", "dbname") returns the shared SQL Server database text, because
// dbname's own entries list only mysqlcreate, mysqldel and mysqlspnum. The returned view points
// into the static tables and stays valid for the rest of the program.
std::string_view parameter_meaning(std::string_view member, std::string_view param) {
    // First pass: the loop returns at the first entry whose parameter equals param and whose
    // member list contains member, so earlier entries win. Example: editservpass with servpath
    // stops at the entry about ServUdaemon.ini and never reaches the two later servpath entries
    // for the other store kinds. Likewise, editservpass with ftpuser gets "FTP account name"
    // rather than the shared site-account text.
    for (const OwnMeaning& own : own_meanings())
        if (own.param == param && std::ranges::find(own.members, member) != own.members.end()) return own.text;
    // Reached only when no own entry matched; the first shared entry with an equal name wins,
    // whatever the member. So a member with no own password entry gets "password of the site
    // account", while addmailuser gets its own "mailbox password".
    for (const SharedMeaning& shared : shared_meanings())
        if (shared.param == param) return shared.text;
    // A default-constructed view, empty with size zero, for a name in neither table. For example,
    // serverip appears only in frame_arguments, so it always gives an empty view here.
    return {};
}

// Makes a copy of the text with every backtick removed; every other character, backslashes and
// quotes included, is kept in order, and the tables themselves are left unchanged. Example: the
// shared path text's `path\ftpuser`, with its backticks, becomes path\ftpuser. An empty line gives
// an empty string. The result owns its characters, unlike the views the lookups return.
std::string plain_text(std::string_view line) {
    std::string text;
    // Backticks are dropped wherever they stand, paired or not; a text without any comes back
    // unchanged.
    for (const char c : line)
        if (c != '`') text += c;
    return text;
}

}  // namespace vestra::host
