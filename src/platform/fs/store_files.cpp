#include "platform/fs/store_files.h"

#include <unistd.h>

#include <string>

#include "platform/fs/name_creation_lock.h"
#include "platform/fs/quota_ledger.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;

bool create_new_file(machine::Machine& machine, std::string_view path, std::string_view bytes, unsigned mode) {
    const detail::Located item = detail::locate(machine, path);
    detail::QuotaLedger(machine).charge(item.host.parent_path(), static_cast<int64_t>(bytes.size()));
    const int folder = item.parent.get();
    detail::TempFile temp(folder);
    temp.write(bytes);
    temp.finish(mode, 0, true);
    // A fault here is a write torn before the file appeared.
    machine.check_fault(fault_point("fs", "write"), path);
    // The look-up without regard to case and the link are one step under the
    // folder's lock: two creators of one name in two letter cases never both win.
    const detail::NameCreationLock lock(folder);
    if (detail::find_entry(folder, item.given)) return false;
    const bool linked = temp.link_as(item.given);
    if (linked) ::fsync(folder);
    return linked;
}

}  // namespace vestra::platform::fs
