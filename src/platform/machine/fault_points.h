#pragma once
// Every call a fault rule can make fail, declared once: (layer, operation).
// A platform layer checks its calls with `machine.check_fault(fault_point("fs",
// "read"), target)`; a point missing from the table below does not compile, and
// `vestra-machine fault add` refuses a rule that names none of them.
//
// A new layer appends its rows to the table, one block per layer, with what its
// target is. Layers whose operation is the name of the call they stand in for
// (the metabase's ADSI calls) list every name they check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vestra::platform::machine {

struct FaultPointName {
    std::string_view layer;
    std::string_view operation;
};

inline constexpr FaultPointName kFaultPoints[] = {
    // fs: the file layer; target the Windows path (both paths for copy and move).
    {"fs", "exists"}, {"fs", "size"}, {"fs", "read"}, {"fs", "write"}, {"fs", "create_folder"}, {"fs", "delete"},
    {"fs", "remove_folder"}, {"fs", "attributes"}, {"fs", "set_attributes"}, {"fs", "copy"}, {"fs", "move"},
    {"fs", "lock"}, {"fs", "list"}, {"fs", "usage"},
    // metabase: the ADSI call's name; target the node path ("Restart": the restart's kind).
    {"metabase", "Bind"}, {"metabase", "GetObject"}, {"metabase", "Create"}, {"metabase", "Delete"},
    {"metabase", "Children"}, {"metabase", "Get"}, {"metabase", "Put"}, {"metabase", "GetEx"},
    {"metabase", "PutEx"}, {"metabase", "SetInfo"}, {"metabase", "AppCreate"}, {"metabase", "Start"},
    {"metabase", "Stop"}, {"metabase", "Recycle"}, {"metabase", "Restart"},
    // winnt: WinNT:// users, groups and services; target the object's path (LogonUser:
    // the account; Children: the computer's path).
    {"winnt", "Bind"}, {"winnt", "Create"}, {"winnt", "GetObject"}, {"winnt", "Delete"}, {"winnt", "Put"},
    {"winnt", "SetInfo"}, {"winnt", "SetPassword"}, {"winnt", "Groups"}, {"winnt", "Add"}, {"winnt", "Remove"},
    {"winnt", "LogonUser"}, {"winnt", "Children"}, {"winnt", "Members"}, {"winnt", "Start"}, {"winnt", "Stop"},
    // security: DACLs; target the Windows path.
    {"security", "GetFileSecurity"}, {"security", "SetFileSecurity"},
    // process: target the command line.
    {"process", "CreatePipe"}, {"process", "CreateProcess"},
    // system: GetComputerName (no target), GetDiskFreeSpace (the drive's root).
    {"system", "GetComputerName"}, {"system", "GetDiskFreeSpace"},
    // quota: volume quotas; target the volume, the account or the class's program id.
    {"quota", "create"}, {"quota", "Initialize"}, {"quota", "AddUser"}, {"quota", "FindUser"},
    {"quota", "DeleteUser"}, {"quota", "QuotaLimit"}, {"quota", "QuotaThreshold"},
    // wmi: target the moniker, the class name or "Class.Method".
    {"wmi", "connect"}, {"wmi", "query"}, {"wmi", "method"},
    // wmi Put_: target the instance's path.
    {"wmi", "Put_"},
    // dirquota: the stand-in dirquota.exe; target the folder as shown.
    {"dirquota", "add"}, {"dirquota", "modify"}, {"dirquota", "delete"},
    // at: the jobs at.exe keeps; target the command (add), the job id or "*" (delete).
    {"at", "add"}, {"at", "delete"},
    // winrar: the stand-in archiver's commands; target the archive.
    {"winrar", "a"}, {"winrar", "x"},
    // odbc: target the driver name (Open, Close) or the statement (Execute, Query).
    {"odbc", "Open"}, {"odbc", "Execute"}, {"odbc", "Query"}, {"odbc", "Close"},
    // complus: the COM+ catalog; target the collection's name.
    {"complus", "GetCollection"}, {"complus", "Populate"}, {"complus", "SaveChanges"},
};

// One row of the table; made only by `fault_point`, so every checked call names
// a declared point.
class FaultPoint {
public:
    std::string_view layer() const { return kFaultPoints[index_].layer; }
    std::string_view operation() const { return kFaultPoints[index_].operation; }

private:
    friend consteval FaultPoint fault_point(std::string_view layer, std::string_view operation);
    explicit constexpr FaultPoint(std::size_t index) : index_(index) {}
    std::size_t index_;
};

consteval FaultPoint fault_point(std::string_view layer, std::string_view operation) {
    for (std::size_t i = 0; i < std::size(kFaultPoints); ++i)
        if (kFaultPoints[i].layer == layer && kFaultPoints[i].operation == operation) return FaultPoint(i);
    throw "not a declared fault point: add it to kFaultPoints";
}

inline std::span<const FaultPointName> fault_points() { return kFaultPoints; }

// Whether a rule may name this layer and operation ("*": every operation of the
// layer); any case, as rules match.
bool is_fault_point(std::string_view layer, std::string_view operation);

}  // namespace vestra::platform::machine
