/*
 * Keeps the machine's services in one store table, seeded on first use with fixed rows in a set
 * order. Every call runs migrate, directly or through find_service, so the table and its seed
 * exist before any read or update. Lookups and updates match the name column, which is declared
 * COLLATE NOCASE, so case does not matter. The control calls read the service, choose an outcome
 * from its state and write at most one column. They return nullopt only for an unknown name.
 */
#include "platform/services/service_table.h"

namespace vestra::platform::services {
namespace {

// The services of a freshly installed Windows web server with its databases and
// mail server, in the manager's order.
constexpr std::string_view kSeed = R"sql(
INSERT INTO services(name, display_name, description, running, start_mode, start_name, path_name, accept_stop) VALUES
  ('aspnet_state', 'ASP.NET State Service',
   'Provides support for out-of-process session states for ASP.NET. If this service is stopped, out-of-process requests will not be processed.',
   0, 'Manual', 'NT AUTHORITY\NetworkService', 'C:\WINDOWS\Microsoft.NET\Framework\v2.0.50727\aspnet_state.exe', 1),
  ('AudioSrv', 'Windows Audio', 'Manages audio devices for Windows-based programs.',
   0, 'Disabled', 'LocalSystem', 'C:\WINDOWS\System32\svchost.exe -k netsvcs', 1),
  ('Dhcp', 'DHCP Client', 'Manages network configuration by registering and updating IP addresses and DNS names.',
   1, 'Auto', 'NT AUTHORITY\NetworkService', 'C:\WINDOWS\system32\svchost.exe -k NetworkService', 1),
  ('Dnscache', 'DNS Client', 'Resolves and caches Domain Name System (DNS) names for this computer.',
   1, 'Auto', 'NT AUTHORITY\NetworkService', 'C:\WINDOWS\system32\svchost.exe -k NetworkService', 1),
  ('EasyMail', 'EasyMail Server', NULL,
   1, 'Auto', '.\EasyMailSvc', 'C:\Program Files\EasyMail\EasyMail.exe -service', 1),
  ('Eventlog', 'Event Log', 'Enables event log messages issued by Windows-based programs and components to be viewed in Event Viewer.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\services.exe', 0),
  ('HTTPFilter', 'HTTP SSL', 'This service implements the secure hypertext transfer protocol (HTTPS) for the HTTP service, using the Secure Socket Layer (SSL).',
   1, 'Manual', 'LocalSystem', 'C:\WINDOWS\system32\lsass.exe', 1),
  ('IISADMIN', 'IIS Admin Service', 'Enables this server to administer Web and FTP services.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\inetsrv\inetinfo.exe', 1),
  ('LanmanServer', 'Server', 'Supports file, print, and named-pipe sharing over the network for this computer.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\svchost.exe -k netsvcs', 1),
  ('LmHosts', 'TCP/IP NetBIOS Helper', 'Enables support for NetBIOS over TCP/IP (NetBT) service and NetBIOS name resolution.',
   1, 'Auto', 'NT AUTHORITY\LocalService', 'C:\WINDOWS\system32\svchost.exe -k LocalService', 1),
  ('Messenger', 'Messenger', 'Transmits net send and Alerter service messages between clients and servers.',
   0, 'Disabled', 'LocalSystem', 'C:\WINDOWS\system32\svchost.exe -k netsvcs', 1),
  ('MSFTPSVC', 'FTP Publishing Service', 'Enables this server to be a File Transfer Protocol (FTP) server.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\inetsrv\inetinfo.exe', 1),
  ('MSSQLSERVER', 'MSSQLSERVER', NULL,
   1, 'Auto', 'LocalSystem', 'C:\Program Files\Microsoft SQL Server\MSSQL\binn\sqlservr.exe', 1),
  ('MySQL', 'MySQL', NULL,
   1, 'Auto', 'LocalSystem', '"C:\Program Files\MySQL\MySQL Server 5.0\bin\mysqld-nt" --defaults-file="C:\Program Files\MySQL\MySQL Server 5.0\my.ini" MySQL', 1),
  ('RemoteRegistry', 'Remote Registry', 'Enables remote users to modify registry settings on this computer.',
   1, 'Auto', 'NT AUTHORITY\LocalService', 'C:\WINDOWS\system32\svchost.exe -k regsvc', 1),
  ('RpcSs', 'Remote Procedure Call (RPC)', 'Serves as the endpoint mapper and COM Service Control Manager.',
   1, 'Auto', 'NT AUTHORITY\NetworkService', 'C:\WINDOWS\system32\svchost.exe -k rpcss', 0),
  ('Schedule', 'Task Scheduler', 'Enables a user to configure and schedule automated tasks on this computer.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\System32\svchost.exe -k netsvcs', 1),
  ('SMTPSVC', 'Simple Mail Transfer Protocol (SMTP)', 'Transports electronic mail across the network.',
   0, 'Disabled', 'LocalSystem', 'C:\WINDOWS\system32\inetsrv\inetinfo.exe', 1),
  ('Spooler', 'Print Spooler', 'Manages all local and network print queues and controls all printing jobs.',
   0, 'Manual', 'LocalSystem', 'C:\WINDOWS\system32\spoolsv.exe', 1),
  ('TermService', 'Terminal Services', 'Allows multiple users to be connected interactively to a machine.',
   1, 'Manual', 'LocalSystem', 'C:\WINDOWS\System32\svchost.exe -k termsvcs', 0),
  ('W32Time', 'Windows Time', 'Maintains date and time synchronization on all clients and servers in the network.',
   1, 'Auto', 'NT AUTHORITY\LocalService', 'C:\WINDOWS\System32\svchost.exe -k LocalService', 1),
  ('W3SVC', 'World Wide Web Publishing Service', 'Provides Web connectivity and administration through the Internet Information Services Manager',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\svchost.exe -k iissvcs', 1),
  ('winmgmt', 'Windows Management Instrumentation', 'Provides a common interface and object model to access management information about operating system, devices, applications and services.',
   1, 'Auto', 'LocalSystem', 'C:\WINDOWS\system32\svchost.exe -k netsvcs', 1),
  ('WmdmPmSN', 'Portable Media Serial Number Service', 'Retrieves the serial number of any portable music player connected to this computer.',
   0, 'Manual', 'LocalSystem', 'C:\WINDOWS\System32\svchost.exe -k netsvcs', 1);
)sql";

// The seed runs as the second migration step, after the CREATE. Its rows get ids in the order
// listed, and list_services uses that order. description is the one nullable column, left NULL for
// seeded services that have none.
void migrate(Machine& machine) {
    machine.store().migrate("services", {
        "CREATE TABLE services (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
        " display_name TEXT NOT NULL, description TEXT, running INTEGER NOT NULL, start_mode TEXT NOT NULL,"
        " start_name TEXT NOT NULL, path_name TEXT NOT NULL, accept_stop INTEGER NOT NULL);",
        kSeed,
    });
}

// read_service reads these columns by index in this order. The trailing space lets callers append
// a clause directly.
constexpr std::string_view kColumns =
    "SELECT name, display_name, description, running, start_mode, start_name, path_name, accept_stop FROM services ";

Service read_service(const machine::Statement& q) {
    Service s;
    s.name = q.text(0);
    s.display_name = q.text(1);
    // A NULL description stays nullopt rather than becoming an empty string.
    if (!q.is_null(2)) s.description = q.text(2);
    s.running = q.integer(3) != 0;
    s.start_mode = q.text(4);
    s.start_name = q.text(5);
    s.path_name = q.text(6);
    s.accept_stop = q.integer(7) != 0;
    return s;
}

// The stored form of a mode ChangeStartMode takes.
std::optional<std::string_view> stored_mode(std::string_view mode) {
    // "Automatic" is the one mode whose stored form differs: it is stored as "Auto". The other
    // four are stored as given. Matching is case-sensitive, so "manual" gives nullopt.
    if (mode == "Automatic") return "Auto";
    for (std::string_view same : {"Manual", "Disabled", "Boot", "System"})
        if (mode == same) return same;
    return std::nullopt;
}

}  // namespace

std::vector<Service> list_services(Machine& machine) {
    migrate(machine);
    // In id order: the seed's order first, then any services added later.
    auto q = machine.store().prepare(std::string(kColumns) + "ORDER BY id");
    std::vector<Service> all;
    while (q.step()) all.push_back(read_service(q));
    return all;
}

std::optional<Service> find_service(Machine& machine, std::string_view name) {
    migrate(machine);
    // The column's NOCASE collation applies here, so "spooler" finds Spooler.
    auto q = machine.store().prepare(std::string(kColumns) + "WHERE name = ?");
    q.bind(1, name);
    // Only the first row is read; the UNIQUE name allows at most one.
    if (!q.step()) return std::nullopt;
    return read_service(q);
}

std::optional<Outcome> start_service(Machine& machine, std::string_view name) {
    // find_service migrates the table, so the UPDATE below can rely on it existing.
    const auto service = find_service(machine, name);
    if (!service) return std::nullopt;
    // Disabled is checked before running. A service that is running but Disabled reports disabled
    // (14), not already_running.
    if (service->start_mode == "Disabled") return Outcome::disabled;
    if (service->running) return Outcome::already_running;
    // Updates the row by the name as passed; NOCASE matching makes any case hit the same row.
    machine.store().prepare("UPDATE services SET running = 1 WHERE name = ?").bind(1, name).run();
    return Outcome::done;
}

std::optional<Outcome> stop_service(Machine& machine, std::string_view name) {
    const auto service = find_service(machine, name);
    if (!service) return std::nullopt;
    // Running is checked first, so a stopped service that refuses stop reports not_active (6). A
    // running service that refuses stop, such as the seeded Eventlog, gives 5.
    if (!service->running) return Outcome::not_active;
    if (!service->accept_stop) return Outcome::cannot_accept_control;
    machine.store().prepare("UPDATE services SET running = 0 WHERE name = ?").bind(1, name).run();
    return Outcome::done;
}

std::optional<Outcome> change_start_mode(Machine& machine, std::string_view name, std::string_view mode) {
    // The service is looked up before the mode, so a bad mode on an unknown name gives nullopt,
    // not invalid_parameter.
    if (!find_service(machine, name)) return std::nullopt;
    const auto stored = stored_mode(mode);
    if (!stored) return Outcome::invalid_parameter;
    // Only start_mode changes: a running service set to Disabled keeps running.
    machine.store().prepare("UPDATE services SET start_mode = ? WHERE name = ?").bind(1, *stored).bind(2, name).run();
    return Outcome::done;
}

}  // namespace vestra::platform::services
