/* The panel's look-up of a site's anonymous user done plainly: open the machine's
   store named by $VESTRA_MACHINE, read the site's AnonymousUserName with one
   prepared query, print it. The yardstick of vestractl_start_bench. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    const char* machine = getenv("VESTRA_MACHINE");
    char path[4096];
    sqlite3* db = NULL;
    sqlite3_stmt* query = NULL;
    int found = 0;
    if (argc != 2 || !machine) {
        fprintf(stderr, "usage: VESTRA_MACHINE=DIR plain_site_lookup SITE\n");
        return 2;
    }
    snprintf(path, sizeof path, "%s/machine.db", machine);
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT p.value FROM metabase_nodes s JOIN metabase_nodes n ON n.parent = s.id"
                           " JOIN metabase_properties p ON p.node = n.id"
                           " WHERE s.parent = 1 AND s.name = 'W3SVC' AND n.name = ? AND p.name = 'AnonymousUserName'",
                           -1, &query, NULL) != SQLITE_OK) {
        fprintf(stderr, "plain_site_lookup: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_bind_text(query, 1, argv[1], -1, SQLITE_STATIC);
    if (sqlite3_step(query) == SQLITE_ROW) {
        printf("%s\n", (const char*)sqlite3_column_text(query, 0));
        found = 1;
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    if (!found) printf("0\n");
    return 0;
}
