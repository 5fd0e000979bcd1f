#pragma once
// Inside the fs layer: an exclusive lock on an open folder, held while a name is
// looked up without regard to case and then created, so that no other creator of
// the same name in any letter case, in this process or another, comes between.
namespace vestra::platform::fs::detail {

class NameCreationLock {
public:
    // Blocks while another holder has it. The folder stays owned by the caller.
    explicit NameCreationLock(int folder_fd);
    ~NameCreationLock();
    NameCreationLock(const NameCreationLock&) = delete;
    NameCreationLock& operator=(const NameCreationLock&) = delete;

private:
    int fd_;
};

}  // namespace vestra::platform::fs::detail
