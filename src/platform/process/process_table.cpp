#include "platform/process/process_table.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/services/service_table.h"

namespace vestra::platform::process {
namespace {

// The processes of a Windows web server after start-up. A row with a service
// runs while that service runs; critical ones cannot be ended.
constexpr std::string_view kSeed = R"sql(
INSERT INTO process_table(handle, name, executable_path, command_line, working_set, critical, service) VALUES
  (0, 'System Idle Process', NULL, '', 16384, 1, NULL),
  (4, 'System', NULL, '', 241664, 1, NULL),
  (372, 'smss.exe', 'C:\WINDOWS\system32\smss.exe', '\SystemRoot\System32\smss.exe', 524288, 1, NULL),
  (420, 'csrss.exe', NULL, 'C:\WINDOWS\system32\csrss.exe ObjectDirectory=\Windows', 3641344, 1, NULL),
  (444, 'winlogon.exe', 'C:\WINDOWS\system32\winlogon.exe', 'winlogon.exe', 4120576, 1, NULL),
  (492, 'services.exe', 'C:\WINDOWS\system32\services.exe', 'C:\WINDOWS\system32\services.exe', 3997696, 1, NULL),
  (504, 'lsass.exe', 'C:\WINDOWS\system32\lsass.exe', 'C:\WINDOWS\system32\lsass.exe', 1966080, 1, NULL),
  (680, 'svchost.exe', 'C:\WINDOWS\system32\svchost.exe', 'C:\WINDOWS\system32\svchost.exe -k rpcss', 4861952, 0, 'RpcSs'),
  (744, 'svchost.exe', 'C:\WINDOWS\system32\svchost.exe', 'C:\WINDOWS\system32\svchost.exe -k NetworkService', 5353472, 0, 'Dnscache'),
  (788, 'svchost.exe', 'C:\WINDOWS\system32\svchost.exe', 'C:\WINDOWS\system32\svchost.exe -k LocalService', 3756032, 0, 'LmHosts'),
  (816, 'svchost.exe', 'C:\WINDOWS\System32\svchost.exe', 'C:\WINDOWS\System32\svchost.exe -k netsvcs', 19582976, 0, 'Schedule'),
  (1036, 'spoolsv.exe', 'C:\WINDOWS\system32\spoolsv.exe', 'C:\WINDOWS\system32\spoolsv.exe', 5177344, 0, 'Spooler'),
  (1116, 'inetinfo.exe', 'C:\WINDOWS\system32\inetsrv\inetinfo.exe', 'C:\WINDOWS\system32\inetsrv\inetinfo.exe', 9408512, 0, 'IISADMIN'),
  (1192, 'sqlservr.exe', 'C:\Program Files\Microsoft SQL Server\MSSQL\binn\sqlservr.exe', 'C:\Program Files\Microsoft SQL Server\MSSQL\binn\sqlservr.exe -sMSSQLSERVER', 41943040, 0, 'MSSQLSERVER'),
  (1244, 'mysqld-nt.exe', 'C:\Program Files\MySQL\MySQL Server 5.0\bin\mysqld-nt.exe', '"C:\Program Files\MySQL\MySQL Server 5.0\bin\mysqld-nt" --defaults-file="C:\Program Files\MySQL\MySQL Server 5.0\my.ini" MySQL', 28311552, 0, 'MySQL'),
  (1300, 'EasyMail.exe', 'C:\Program Files\EasyMail\EasyMail.exe', 'C:\Program Files\EasyMail\EasyMail.exe -service', 12058624, 0, 'EasyMail'),
  (1388, 'svchost.exe', 'C:\WINDOWS\system32\svchost.exe', 'C:\WINDOWS\system32\svchost.exe -k iissvcs', 6303744, 0, 'W3SVC'),
  (1456, 'w3wp.exe', 'C:\WINDOWS\system32\inetsrv\w3wp.exe', 'c:\windows\system32\inetsrv\w3wp.exe -ap "DefaultAppPool"', 22020096, 0, 'W3SVC'),
  (1532, 'wmiprvse.exe', 'C:\WINDOWS\system32\wbem\wmiprvse.exe', 'C:\WINDOWS\system32\wbem\wmiprvse.exe', 6017024, 0, NULL),
  (1604, 'explorer.exe', 'C:\WINDOWS\Explorer.EXE', 'C:\WINDOWS\Explorer.EXE', 17227776, 0, NULL),
  (1680, 'aspnet_state.exe', 'C:\WINDOWS\Microsoft.NET\Framework\v2.0.50727\aspnet_state.exe', 'C:\WINDOWS\Microsoft.NET\Framework\v2.0.50727\aspnet_state.exe', 3407872, 0, 'aspnet_state');
)sql";

void migrate(Machine& machine) {
    machine.store().migrate("process", {
        "CREATE TABLE process_table (handle INTEGER PRIMARY KEY, name TEXT NOT NULL, executable_path TEXT,"
        " command_line TEXT NOT NULL, working_set INTEGER NOT NULL, critical INTEGER NOT NULL DEFAULT 0,"
        " service TEXT, host_pid INTEGER UNIQUE, host_start INTEGER);",
        kSeed,
    });
}

// The start time of a host process (clock ticks after boot), nullopt when no
// live process has that pid.
std::optional<int64_t> host_start_time(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return std::nullopt;
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") return std::nullopt;
    std::string skipped;
    for (int field = 4; field < 22; ++field) fields >> skipped;  // ppid .. itrealvalue
    int64_t start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

int64_t host_working_set(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    int64_t size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    return resident * ::sysconf(_SC_PAGESIZE);
}

struct Row {
    ProcessRecord record;
    bool critical = false;
    std::optional<std::string> service;
    std::optional<int> host_pid;
    int64_t host_start = 0;
};

constexpr std::string_view kColumns =
    "SELECT handle, name, executable_path, command_line, working_set, critical, service, host_pid, host_start "
    "FROM process_table ";

Row read_row(const machine::Statement& q) {
    Row row;
    row.record.handle = q.integer(0);
    row.record.name = q.text(1);
    if (!q.is_null(2)) row.record.executable_path = q.text(2);
    row.record.command_line = q.text(3);
    row.record.working_set = q.integer(4);
    row.critical = q.integer(5) != 0;
    if (!q.is_null(6)) row.service = q.text(6);
    if (!q.is_null(7)) row.host_pid = static_cast<int>(q.integer(7));
    row.host_start = q.integer(8);
    return row;
}

void remove(Machine& machine, int64_t handle) {
    machine.store().prepare("DELETE FROM process_table WHERE handle = ?").bind(1, handle).run();
}

// Whether the row's process runs now; a started program that ended is dropped.
bool running(Machine& machine, Row& row) {
    if (row.service) {
        const auto service = services::find_service(machine, *row.service);
        return service && service->running;
    }
    if (!row.host_pid) return true;
    if (host_start_time(*row.host_pid) != row.host_start) {
        remove(machine, row.record.handle);
        return false;
    }
    row.record.working_set = host_working_set(*row.host_pid);
    return true;
}

std::optional<Row> running_row(Machine& machine, int64_t handle) {
    migrate(machine);
    auto q = machine.store().prepare(std::string(kColumns) + "WHERE handle = ?");
    q.bind(1, handle);
    if (!q.step()) return std::nullopt;
    Row row = read_row(q);
    q.reset();
    if (!running(machine, row)) return std::nullopt;
    return row;
}

}  // namespace

std::vector<ProcessRecord> list_processes(Machine& machine) {
    migrate(machine);
    std::vector<Row> rows;
    {
        auto q = machine.store().prepare(std::string(kColumns) + "ORDER BY host_pid IS NOT NULL, handle");
        while (q.step()) rows.push_back(read_row(q));
    }
    std::vector<ProcessRecord> listed;
    for (Row& row : rows)
        if (running(machine, row)) listed.push_back(std::move(row.record));
    return listed;
}

std::optional<ProcessRecord> find_process(Machine& machine, int64_t handle) {
    auto row = running_row(machine, handle);
    if (!row) return std::nullopt;
    return row->record;
}

std::optional<TerminateOutcome> terminate_process(Machine& machine, int64_t handle) {
    const auto row = running_row(machine, handle);
    if (!row) return std::nullopt;
    if (row->critical) return TerminateOutcome::access_denied;
    if (row->service) {
        const auto stopped = services::stop_service(machine, *row->service);
        return stopped == services::Outcome::done ? TerminateOutcome::done : TerminateOutcome::access_denied;
    }
    if (row->host_pid && ::kill(*row->host_pid, SIGKILL) != 0 && errno != ESRCH)
        return TerminateOutcome::access_denied;
    remove(machine, handle);
    return TerminateOutcome::done;
}

std::optional<int64_t> own_handle(Machine& machine) {
    migrate(machine);
    auto q = machine.store().prepare("SELECT handle, host_start FROM process_table WHERE host_pid = ?");
    q.bind(1, int64_t{::getpid()});
    if (!q.step() || host_start_time(::getpid()) != q.integer(1)) return std::nullopt;
    return q.integer(0);
}

void record_started(Machine& machine, int host_pid, std::string_view windows_path, std::string_view command_line) {
    const auto start = host_start_time(host_pid);
    if (!start) return;  // it has ended already
    migrate(machine);
    const size_t slash = windows_path.find_last_of('\\');
    const std::string_view name = slash == std::string_view::npos ? windows_path : windows_path.substr(slash + 1);
    auto& store = machine.store();
    machine::Store::Transaction tx(store);
    // A pid the host has handed out again replaces the old program's row.
    store.prepare("DELETE FROM process_table WHERE host_pid = ?").bind(1, int64_t{host_pid}).run();
    store.prepare("INSERT INTO process_table(handle, name, executable_path, command_line, working_set, host_pid,"
                  " host_start) VALUES((SELECT MAX(handle) + 4 FROM process_table), ?, ?, ?, 0, ?, ?)")
        .bind(1, name)
        .bind(2, windows_path)
        .bind(3, command_line)
        .bind(4, int64_t{host_pid})
        .bind(5, *start)
        .run();
    tx.commit();
}

void forget_started(Machine& machine, int host_pid) {
    migrate(machine);
    machine.store().prepare("DELETE FROM process_table WHERE host_pid = ?").bind(1, int64_t{host_pid}).run();
}

}  // namespace vestra::platform::process
