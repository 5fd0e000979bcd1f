// at.exe stand-in: keeps the jobs it is given in the job scheduler's store of the
// machine that started it ($VESTRA_MACHINE) and lists and deletes them. It never
// runs a job's command: the emulated machine has no scheduler that would.
// Exit code 0 when done, 1 on a syntax error or a job that does not exist.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/error.h"
#include "platform/machine/machine.h"
#include "platform/scheduler/jobs.h"
#include "programs/at/arguments.h"

namespace {
using namespace vestra;
using namespace vestra::programs::at;
namespace scheduler = platform::scheduler;

// Printed on any syntax error, with exit code 1.
constexpr const char* kUsage =
    "The AT command schedules commands and programs to run on a computer at\r\n"
    "a specified time and date.\r\n\r\n"
    "AT [id] [/DELETE [/YES]]\r\n"
    "AT time [/INTERACTIVE] [/EVERY:date[,...] | /NEXT:date[,...]] \"command\"\r\n";

// Pads to `width` and always adds one separating blank; longer text is not cut, so later columns
// shift.
std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

// For example, "Today" with no days, or "Each M W" or "Next 15".
std::string day_text(const scheduler::Job& job) {
    if (job.days.empty()) return "Today";
    std::string text = job.every ? "Each" : "Next";
    for (const std::string& day : job.days) text += " " + day;
    return text;
}

std::string listing(const std::vector<scheduler::Job>& jobs) {
    if (jobs.empty()) return "There are no entries in the list.\r\n";
    std::string text = "Status ID   Day                     Time          Command Line\r\n" +
                       std::string(79, '-') + "\r\n";
    // Each row opens with eight blanks for the empty Status column.
    for (const scheduler::Job& job : jobs)
        text += "        " + padded(std::to_string(job.id), 3) + padded(day_text(job), 23) +
                padded(time_text(job.minute_of_day), 13) + job.command + "\r\n";
    return text;
}

// Only a line that is exactly "Y" or "y" confirms; end of input or any other answer is no.
bool confirmed() {
    std::fputs("This operation will delete all scheduled jobs.\r\nDo you want to continue this operation? (Y/N) [N]: ",
               stdout);
    std::fflush(stdout);
    std::string answer;
    return std::getline(std::cin, answer) && (answer == "Y" || answer == "y");
}

int run(int argc, char** argv) {
    auto machine = platform::machine::Machine::open_default();
    const int code_page = machine->code_page();
    std::vector<std::string> args;
    // Arguments are read in the machine's ANSI code page, and `print` converts output back to it.
    for (int i = 1; i < argc; ++i) args.push_back(base::from_ansi(argv[i], code_page));
    const auto command = parse_arguments(args);
    const auto print = [&](const std::string& text) { std::fputs(base::to_ansi(text, code_page).c_str(), stdout); };
    if (!command) {
        print(kUsage);
        return 1;
    }
    switch (command->action) {
        case Action::list: print(listing(scheduler::list_jobs(*machine))); return 0;
        case Action::show: {
            std::vector<scheduler::Job> one;
            for (const scheduler::Job& job : scheduler::list_jobs(*machine))
                if (job.id == *command->id) one.push_back(job);
            // An ID with no matching job breaks out to the "does not exist" message.
            if (one.empty()) break;
            print(listing(one));
            return 0;
        }
        case Action::add:
            // add_job's result is shown as the new job's ID.
            print("Added a new job with job ID = " + std::to_string(scheduler::add_job(*machine, command->job)) +
                  "\r\n");
            return 0;
        case Action::remove:
            if (command->id) {
                // A remove of a missing ID also breaks out to the message and exit code 1.
                if (!scheduler::delete_job(*machine, *command->id)) break;
                return 0;
            }
            // A declined question ends with code 0 and deletes nothing.
            if (!command->yes && !confirmed()) return 0;
            scheduler::delete_all_jobs(*machine);
            return 0;
    }
    // Reached only by a break from show or remove.
    print("The AT job ID does not exist.\r\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const base::Error& e) {
        std::printf("Error: %s\r\n", e.description().c_str());
        return 1;
    }
}
