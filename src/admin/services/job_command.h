#pragma once
// The at.exe command lines of tasks and deltasks. `times`, `taskid` and the
// "/every:" argument each stay one argument, `pathpro` is the quoted last one:
// no caller value can add, split or end an argument.
#include <string>
#include <string_view>

namespace vestra::admin::services {

// program times [/interactive ]/every:DAYS "pathpro"; DAYS every day of the
// week when `tevery` is empty.
std::string add_job_command(std::string_view program, std::string_view times, std::string_view tactive,
                            std::string_view tevery, std::string_view pathpro);
// program [taskid ]/delete /yes
std::string delete_job_command(std::string_view program, std::string_view taskid);

}  // namespace vestra::admin::services
