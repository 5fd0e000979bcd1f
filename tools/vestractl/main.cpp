// vestractl: the script host that stands in for the panel. Creates an object by
// programmatic id, calls one member with text arguments and prints the result.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "com/events.h"
#include "platform/machine/machine.h"
#include "platform/registry/class_registry.h"
#include "tools/vestractl/member_files_table.h"
#include "tools/vestractl/member_help.h"

namespace {
using namespace vestra;

const char* kUsage =
    "usage: vestractl [--events] <progid> <member> [arg ...]\n"
    "       vestractl --register <module.so>\n"
    "       vestractl --unregister <module.so>\n"
    "       vestractl --help <member>\n"
    "       vestractl --where <member>\n"
    "       vestractl --members-md\n"
    "\n"
    "Creates <progid> (for example vestra_m.host) on the machine named by $VESTRA_MACHINE\n"
    "(default ~/.vestra/machine), calls <member> with the arguments as texts, and prints the\n"
    "text form of the result on stdout (an array: one element a line). A raised error is\n"
    "printed on stderr as 'error <number>: <description>' with exit status 1, and so is an error\n"
    "raised on the controlled server of a forwarded call. A forwarded call that got no answer\n"
    "(nobody listening, refused, timed out at the master's forward_wait_seconds), that was not\n"
    "sent (an argument the code page cannot carry) or that the page refused (HTTP 400, 414,\n"
    "431, 503) prints its result (the empty text, or the page's answer) and a one-line note\n"
    "on stderr, with exit status 0.\n"
    "  --events      print every event the object raises during the call, one line each:\n"
    "                'event <name> <argument texts joined by |>' on stdout, before the result;\n"
    "                in argument texts a backslash is written \\\\, a CR \\r and a LF \\n\n"
    "  --register    call the module's DllRegisterServer (as regsvr32 does)\n"
    "  --unregister  call the module's DllUnregisterServer\n"
    "  --help        print how to call a member of class host (any case): its parameters in\n"
    "                order in each build, what each parameter and frame argument is and the\n"
    "                values it takes, its results and the file of its body;\n"
    "                docs/MEMBERS.md lists every member so\n"
    "  --where       print the file that holds the body of a member of class host (any case);\n"
    "                exit status 1 when there is no such member or it has no body yet\n"
    "  --members-md  print docs/MEMBERS.md: every member of both builds with its file and\n"
    "                the meaning of each parameter\n";

// Standard output and error through stdio: iostreams would cost every run their
// start-up, and this program is started once per call.
void write_to(FILE* stream, std::initializer_list<std::string_view> texts) {
    // Each text is written raw with its own fwrite and no formatting, so a "%" in a text is
    // printed as it is.
    for (const std::string_view text : texts) std::fwrite(text.data(), 1, text.size(), stream);
}

void print_result(const base::Variant& value) {
    if (value.is<base::Array>()) {
        for (const base::Variant& e : value.get<base::Array>()) write_to(stdout, {base::to_text(e), "\n"});
        return;
    }
    write_to(stdout, {base::to_text(value), "\n"});
}

// Keeps an event on its one line: line ends inside its texts are written as escapes.
std::string one_line(const std::string& text) {
    // A backslash is doubled before the other escapes are applied, so a literal backslash followed
    // by n comes out as "\\n" and stays distinct from an escaped line end.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string event_line(std::string_view name, const std::vector<base::Variant>& args) {
    std::string line = "event " + std::string(name);
    // The first argument follows the name after a space and the rest are joined by "|", so event x
    // with 1 and "a" gives "event x 1|a". An argument with no text form is shown as "?" instead of
    // ending the call.
    for (size_t i = 0; i < args.size(); ++i) {
        line += i ? "|" : " ";
        try {
            line += one_line(base::to_text(args[i]));
        } catch (const base::Error&) {
            line += "?";
        }
    }
    return line;
}

// member_help answers empty only when no row of the table matches the name, so empty is read as an
// unknown member, with exit 1.
int print_member_help(const char* name) {
    const std::string help = tools::ctl::member_help(name);
    if (help.empty()) {
        write_to(stderr, {"no such member: ", name, "\n"});
        return 1;
    }
    write_to(stdout, {help});
    return 0;
}

int run(int argc, char** argv) {
    int at = 1;
    // With no arguments the usage goes out with exit 2, while "--help" or "-h" alone asks for it
    // and exits 0.
    if (argc < 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
        write_to(stdout, {kUsage});
        return argc < 2 ? 2 : 0;
    }
    // Each option form matches only at its exact argument count. --help, --where or --members-md
    // with other counts fall through to the call form below.
    if (!std::strcmp(argv[1], "--help") && argc == 3) return print_member_help(argv[2]);
    if (!std::strcmp(argv[1], "--register") || !std::strcmp(argv[1], "--unregister")) {
        if (argc != 3) {
            write_to(stderr, {kUsage});
            return 2;
        }
        const bool reg = !std::strcmp(argv[1], "--register");
        // Made absolute so the module is named by a full path whatever the current directory. A
        // result other than s_ok is reported with the export's name and exit 1.
        const std::string module = std::filesystem::absolute(argv[2]).string();
        const com::HResult hr = platform::registry::call_module_export(module, reg ? com::kRegisterServer : com::kUnregisterServer);
        if (hr != com::s_ok) {
            write_to(stderr, {"error ", std::to_string(hr), ": ", reg ? "DllRegisterServer" : "DllUnregisterServer",
                              " failed\n"});
            return 1;
        }
        return 0;
    }
    if (!std::strcmp(argv[1], "--where") && argc == 3) {
        const auto files = tools::ctl::member_files();
        // Takes the first row whose name matches regardless of case. A matched row with an empty
        // file means the member has no body yet, which also gives exit 1.
        const auto member = std::find_if(files.begin(), files.end(), [&](const tools::ctl::MemberFile& m) {
            return base::equal_ignoring_case(m.name, argv[2]);
        });
        if (member != files.end() && !member->file.empty()) {
            write_to(stdout, {member->file, "\n"});
            return 0;
        }
        write_to(stderr, {member != files.end() ? "no body yet: " : "no such member: ", argv[2], "\n"});
        return 1;
    }
    if (!std::strcmp(argv[1], "--members-md") && argc == 2) {
        for (const std::string_view line : tools::ctl::members_markdown_lines()) write_to(stdout, {line, "\n"});
        return 0;
    }
    bool events = false;
    // --events is recognised only as the first argument; after it there must still be a progid and
    // a member.
    if (!std::strcmp(argv[at], "--events")) {
        events = true;
        ++at;
    }
    if (argc - at < 2) {
        write_to(stderr, {kUsage});
        return 2;
    }
    // The object works on the registry's store connection: the store is opened once.
    const auto machine = platform::machine::Machine::open_default();
    auto object = platform::registry::create_object(machine, argv[at]);
    // Only an object that exposes an event source gets the handler; without one, --events has no
    // effect. Events are raised during invoke, so their lines come before the result.
    if (events && object->events())
        object->events()->connect([](std::string_view name, std::vector<base::Variant>& args) {
            write_to(stdout, {event_line(name, args), "\n"});
        });
    std::vector<base::Variant> args;
    // Every argument after the member is passed as text; no number conversion happens here.
    for (int i = at + 2; i < argc; ++i) args.emplace_back(std::string(argv[i]));
    const com::CallResult result = object->invoke(argv[at + 1], args);
    if (!result.ok()) {
        // stdout is flushed first so that event lines already buffered there come out before the
        // error when both streams go to the same place.
        std::fflush(stdout);
        write_to(stderr, {"error ", std::to_string(result.error->number()), ": ", result.error->description(), "\n"});
        return 1;
    }
    print_result(result.value);
    // A note alongside a successful result, such as a forwarded call with no answer, goes to
    // stderr after the result and leaves the exit status 0. one_line keeps it to a single line.
    if (!result.note.empty()) write_to(stderr, {"vestractl: ", one_line(result.note), "\n"});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const base::Error& e) {
        // Errors thrown outside the call's result, such as from opening the machine or creating
        // the object, are printed like a raised error and exit 1.
        write_to(stderr, {"error ", std::to_string(e.number()), ": ", e.description(), "\n"});
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception has no number, so only its text is printed.
        write_to(stderr, {"error: ", e.what(), "\n"});
        return 1;
    }
}
