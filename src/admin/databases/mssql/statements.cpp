/*
 * Builds the Steps of each SQL Server operation as statement text. The database files are named
 * path\dbname_Data.MDF and path\dbname_Log.LDF, both for creating and for attaching. cap_step
 * gives one MAXSIZE change per file, and add_login_steps appends the login, its owner user and its
 * default database after a create or an attach. A step whose sql stays empty carries no statement.
 */
#include "admin/databases/mssql/statements.h"

#include "admin/databases/names.h"
#include "admin/databases/quoting.h"

namespace vestra::admin::databases::mssql {

namespace {

// Each file starts at 1MB and grows by 10% up to the cap; for example, spnum 50 gives "SIZE = 1MB,
// MAXSIZE = 50MB, FILEGROWTH = 10%", and the data and log files get the same cap.
std::string file_clause(const std::string& logical, const std::string& file, int64_t megabytes) {
    return "(NAME = " + tsql_identifier(logical) + ", FILENAME = " + tsql_literal(file) +
           ", SIZE = 1MB, MAXSIZE = " + std::to_string(megabytes) + "MB, FILEGROWTH = 10%)";
}

std::string data_file(const std::string& path, const std::string& dbname) { return path + "\\" + dbname + "_Data.MDF"; }
std::string log_file(const std::string& path, const std::string& dbname) { return path + "\\" + dbname + "_Log.LDF"; }

Step cap_step(Megabytes spnum, const std::string& dbname, const std::string& suffix) {
    // A missing cap gives a step with no statement.
    if (!spnum) return {};
    // The logical names dbname_Data and dbname_Log match those that file_clause gives at creation.
    return {"ALTER DATABASE " + tsql_identifier(dbname) + " MODIFY FILE (NAME = " + tsql_identifier(dbname + suffix) +
            ", MAXSIZE = " + std::to_string(*spnum) + "MB)"};
}

// The login, its user in the database as owner, and its default database.
void add_login_steps(std::vector<Step>& steps, const std::string& ftpuser, const std::string& password,
                     const std::string& dbname) {
    // The login is quoted once and used as both the login and the database user name, so the two
    // names always agree.
    const std::string login = tsql_literal(ftpuser);
    // USE inside the same statement text makes the grant and the db_owner role apply in the new
    // database.
    steps.push_back({"EXEC sp_addlogin " + login + ", " + tsql_literal(password) + "; USE " + tsql_identifier(dbname) +
                     "; EXEC sp_grantdbaccess " + login + ", " + login + "; EXEC sp_addrolemember N'db_owner', " +
                     login});
    // The default database is set in a step of its own, after the login and user exist.
    steps.push_back({"EXEC sp_defaultdb @loginame = " + login + ", @defdb = " + tsql_literal(dbname)});
}

}  // namespace

bool is_system_database(const std::string& dbname) {
    return is_one_of_any_case(dbname, {"master", "model", "msdb", "tempdb"});
}

bool is_protected_login(const std::string& ftpuser, const std::string& sauser) {
    // When sauser is "sa", both comparisons test the same name.
    return same_sql_login(ftpuser, "sa") || same_sql_login(ftpuser, sauser);
}

std::vector<Step> creatmssql_steps(const std::string& ftpuser, const std::string& password, Megabytes spnum,
                                   const std::string& path, const std::string& dbname) {
    std::vector<Step> steps;
    // Without a whole-number cap, the create step keeps no SQL; the login steps after it are still
    // built.
    Step create{std::nullopt, true};
    if (spnum)
        create.sql = "CREATE DATABASE " + tsql_identifier(dbname) + " ON PRIMARY " +
                     file_clause(dbname + "_Data", data_file(path, dbname), *spnum) + " LOG ON " +
                     file_clause(dbname + "_Log", log_file(path, dbname), *spnum);
    steps.push_back(create);
    add_login_steps(steps, ftpuser, password, dbname);
    return steps;
}

std::vector<Step> hhmssql_steps(const std::string& ftpuser, const std::string& password, Megabytes spnum,
                                const std::string& path, const std::string& dbname) {
    // The attach looks for the files under the same names that creatmssql gives them in the same
    // path.
    std::vector<Step> steps{{"EXEC sp_attach_db @dbname = " + tsql_literal(dbname) +
                                 ", @filename1 = " + tsql_literal(data_file(path, dbname)) +
                                 ", @filename2 = " + tsql_literal(log_file(path, dbname)),
                             true}};
    // The cap steps are the same ones setsqlspnum sends, and they follow the attach.
    for (Step& cap : setsqlspnum_steps(spnum, dbname)) steps.push_back(std::move(cap));
    add_login_steps(steps, ftpuser, password, dbname);
    return steps;
}

std::vector<Step> setsqlspnum_steps(Megabytes spnum, const std::string& dbname) {
    return {cap_step(spnum, dbname, "_Data"), cap_step(spnum, dbname, "_Log")};
}

std::vector<Step> delmssql_steps(const std::string& ftpuser, const std::string& dbname) {
    // The database is dropped before its login.
    return {{"DROP DATABASE " + tsql_identifier(dbname)}, {"EXEC sp_droplogin " + tsql_literal(ftpuser)}};
}

std::vector<Step> setmssqlpwd_steps(const std::string& ftpuser, const std::string& oldpassword,
                                    const std::string& newpassword) {
    // sp_password takes the old password, then the new one, then the login.
    return {{"EXEC sp_password " + tsql_literal(oldpassword) + ", " + tsql_literal(newpassword) + ", " +
             tsql_literal(ftpuser)}};
}

std::vector<Step> delmssqllog_steps(const std::string& dbname) {
    return {{"DUMP TRANSACTION " + tsql_identifier(dbname) + " WITH NO_LOG"}};
}

std::vector<Step> zipmssql_steps(const std::string& dbname) {
    return {{"DBCC SHRINKDATABASE (" + tsql_identifier(dbname) + ")"}};
}

std::vector<Step> mssqlstate_steps(const std::string& dbname, bool offline) {
    // A true offline flag gives SET OFFLINE; false gives SET ONLINE.
    return {{"ALTER DATABASE " + tsql_identifier(dbname) + (offline ? " SET OFFLINE" : " SET ONLINE")}};
}

}  // namespace vestra::admin::databases::mssql
