// services / processes / jobs: the machine's services with their states, start
// modes and accounts; its process table; the jobs at.exe keeps.
#include <iostream>

#include "platform/machine/machine.h"
#include "platform/process/process_table.h"
#include "platform/scheduler/jobs.h"
#include "platform/services/service_table.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

std::string column(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

bool no_arguments(const std::vector<std::string>& args, const char* name) {
    if (args.empty()) return true;
    std::cerr << "usage: vestra-machine " << name << "\n";
    return false;
}

int services(const std::vector<std::string>& args) {
    if (!no_arguments(args, "services")) return 2;
    auto machine = platform::machine::Machine::open_default();
    for (const auto& s : platform::services::list_services(*machine))
        std::cout << column(s.name, 16) << column(s.running ? "Running" : "Stopped", 8) << column(s.start_mode, 9)
                  << column(s.start_name, 28) << s.display_name << "\n";
    return 0;
}

int processes(const std::vector<std::string>& args) {
    if (!no_arguments(args, "processes")) return 2;
    auto machine = platform::machine::Machine::open_default();
    for (const auto& p : platform::process::list_processes(*machine))
        std::cout << column(std::to_string(p.handle), 6) << column(p.name, 20)
                  << column(std::to_string(p.working_set / 1024) + " KB", 11)
                  << p.executable_path.value_or("(no path)") << "\n";
    return 0;
}

int jobs(const std::vector<std::string>& args) {
    if (!no_arguments(args, "jobs")) return 2;
    auto machine = platform::machine::Machine::open_default();
    for (const auto& job : platform::scheduler::list_jobs(*machine)) {
        std::string days;
        for (const std::string& day : job.days) days += (days.empty() ? "" : ",") + day;
        const int h = job.minute_of_day / 60, m = job.minute_of_day % 60;
        std::cout << column(std::to_string(job.id), 4) << (h < 10 ? "0" : "") << h << (m < 10 ? ":0" : ":") << m
                  << " " << column((job.every ? "every:" : "next:") + (days.empty() ? "today" : days), 24)
                  << (job.interactive ? "interactive " : "") << job.command << "\n";
    }
    return 0;
}

const CommandRegistrar services_registrar{
    {"services", "  services                     list the services: name, state, start mode, account, display name",
     &services}};
const CommandRegistrar processes_registrar{
    {"processes", "  processes                    list the running processes: id, image, working set, path", &processes}};
const CommandRegistrar jobs_registrar{
    {"jobs", "  jobs                         list the jobs at.exe keeps (never run): id, time, days, command", &jobs}};

}  // namespace
}  // namespace vestra::tools::machine_cli
