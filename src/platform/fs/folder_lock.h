#pragma once
// Inside the fs layer: an exclusive lock on an open folder, held while a name is
// looked up without regard to case and then created, so that no other creator of
// the same name in any letter case, in this process or another, comes between.
namespace vestra::platform::fs::detail {

class FolderLock {
public:
    // Blocks while another holder has it. The folder stays owned by the caller.
    explicit FolderLock(int folder_fd);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace vestra::platform::fs::detail
