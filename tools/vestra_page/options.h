#pragma once
// vestra-page's command line, checked whole: a bad value is refused, never read
// as some other value.
#include <string>

namespace vestra::tools::page {

struct Options {
    std::string address;        // without brackets
    std::string shown_address;  // as written ("[::1]" keeps its brackets)
    int port = 0;               // 0: any free port
    long threads = 0;           // 0: the machine's setting
    bool quiet = false;
};

struct ParsedOptions {
    Options options;
    bool help = false;
    std::string error;  // why the command line is refused; empty when it is not
};

ParsedOptions parse_options(int argc, const char* const* argv);

}  // namespace vestra::tools::page
