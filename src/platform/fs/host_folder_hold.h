#pragma once
// A folder of the host (the component folder's own folders) held under an
// exclusive lock while this lives, for a read-change-write of a file in it:
// other holders, in this process or another, wait.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/fd.h"
#include "platform/fs/name_creation_lock.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs {

class HostFolderHold {
public:
    // A missing folder, or a link in its place, is not held.
    explicit HostFolderHold(const std::filesystem::path& folder);

    bool held() const { return folder_.valid(); }
    // Whether `name` in it is a regular file (a link is not followed).
    bool has_file(const std::string& name) const;
    // Replaces `name` whole: written and flushed beside it, then renamed over it.
    // Fault rule: layer "fs", operation "write", target `target`, before the rename.
    void replace_file(machine::Machine& machine, const std::string& name, std::string_view bytes, unsigned mode,
                      std::string_view target);

private:
    detail::Fd folder_;
    std::optional<detail::NameCreationLock> lock_;
};

}  // namespace vestra::platform::fs
