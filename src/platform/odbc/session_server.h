#pragma once
// The session helper's side: reads requests (session_protocol.h) on `in`,
// does them with one driver connection at a time (a connect after a close
// opens the next) and writes each answer on `out`, until the end of `in`.
// Returns the helper's exit code.
namespace vestra::platform::odbc {

int serve_session(int in, int out);

}  // namespace vestra::platform::odbc
