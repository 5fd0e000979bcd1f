// vestra-odbc-session: the driver work of database connections, one at a
// time, apart from the process that asked for them (platform/odbc/connection.h
// starts it), so a driver that crashes or hangs costs that one connection. It
// takes every request, secrets included, on its standard input and answers on
// its standard output, until its caller hangs up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/odbc/session_server.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fputs("usage: vestra-odbc-session (no arguments)\n"
                   "Started by the database operations: does the driver work of their\n"
                   "connections, one at a time, with requests on standard input and answers\n"
                   "on standard output, until standard input ends.\n",
                   std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    // Once the caller hangs up there is nothing to tidy: the driver's own
    // teardown at exit would only keep the caller waiting.
    std::_Exit(vestra::platform::odbc::serve_session(0, 1));
}
