/*
 * Reports on the emulated machine the way the matching Windows calls do: each function first lets
 * the machine's fault rules for layer "system" fail the call, then answers from the Machine
 * object. The disk call also checks that the root is a bare drive root and raises
 * ERROR_INVALID_DRIVE when the root is malformed or names no drive.
 */
#include "platform/machine/system_calls.h"

#include <cctype>

#include "base/error.h"

namespace vestra::platform::machine {
namespace {

constexpr int32_t kInvalidDrive = static_cast<int32_t>(0x8007000F);  // ERROR_INVALID_DRIVE

}  // namespace

std::string get_computer_name(Machine& machine) {
    machine.check_fault(fault_point("system", "GetComputerName"), "");
    return machine.computer_name();
}

DriveGeometry get_disk_free_space(Machine& machine, std::string_view root) {
    machine.check_fault(fault_point("system", "GetDiskFreeSpace"), root);
    // A root directory: "D:\" (or "D:/"), nothing more.
    if (root.size() != 3 || root[1] != ':' || (root[2] != '\\' && root[2] != '/') ||
        !std::isalpha(static_cast<unsigned char>(root[0])))
        throw base::Error(kInvalidDrive, "The system cannot find the drive specified.");
    // Only the drive letter is passed on, in the case the caller gave.
    auto geometry = machine.drive_geometry(root[0]);
    if (!geometry) throw base::Error(kInvalidDrive, "The system cannot find the drive specified.");
    return *geometry;
}

}  // namespace vestra::platform::machine
