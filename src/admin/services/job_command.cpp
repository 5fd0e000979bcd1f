/*
 * Builds at.exe command lines from caller text. Each piece passes through argument or
 * quoted_argument, with the optional /interactive switch and default days added.
 */
#include "admin/services/job_command.h"

#include "platform/process/process.h"

namespace vestra::admin::services {
namespace {

using platform::process::argument;

constexpr std::string_view kEveryDay = "M,T,W,Th,F,S,Su";

}  // namespace

std::string add_job_command(std::string_view program, std::string_view times, std::string_view tactive,
                            std::string_view tevery, std::string_view pathpro) {
    const std::string days(tevery.empty() ? kEveryDay : tevery);
    return argument(program) + " " + argument(times) + " " + (tactive.empty() ? "" : "/interactive ") +
           argument("/every:" + days) + " " + platform::process::quoted_argument(pathpro);
}

std::string delete_job_command(std::string_view program, std::string_view taskid) {
    // With an empty taskid no job number is written, leaving just the program followed by "/delete
    // /yes".
    return argument(program) + " " + (taskid.empty() ? "" : argument(taskid) + " ") + "/delete /yes";
}

}  // namespace vestra::admin::services
