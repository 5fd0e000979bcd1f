#include "platform/fs/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/attribute_marks.h"
#include "platform/fs/files.h"
#include "platform/fs/quota_ledger.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;
using namespace detail;

FileReader::FileReader(machine::Machine& machine, std::string_view path) {
    machine.check_fault(fault_point("fs", "read"), path);
    const Located item = locate(machine, path);
    Fd fd(::openat(item.parent.get(), item.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) fail(errno == EACCES || errno == EPERM ? errors::permission_denied : base::errors::file_not_found);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) fail_errno(errno);
    if (!S_ISREG(st.st_mode)) fail(base::errors::file_not_found);
    fd_ = fd.release();
}

FileReader::~FileReader() { ::close(fd_); }

size_t FileReader::read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) fail_errno(errno);
    }
}

int64_t FileReader::seek(int64_t offset, int whence) {
    const off_t at = ::lseek(fd_, offset, whence);
    if (at < 0) fail_errno(errno);
    return at;
}

struct FileWriter::State {
    State(machine::Machine& m, std::string_view p) : machine(m), path(p), item(locate(m, p)), ledger(m) {}
    machine::Machine& machine;
    std::string path;
    Located item;
    QuotaLedger ledger;
    std::unique_ptr<TempFile> temp;
    unsigned mode = 0644;
    uint32_t marks = attribute::normal;
    int64_t credit = 0;  // the old file's bytes, which the new one takes over first
};

FileWriter::FileWriter(machine::Machine& machine, std::string_view path)
    : state_(std::make_unique<State>(machine, path)) {
    State& s = *state_;
    if (const auto st = stat_item(s.item)) {
        if (S_ISDIR(st->st_mode)) fail(errors::permission_denied);
        if (S_ISREG(st->st_mode)) {
            s.marks = read_marks(s.item.parent.get(), s.item.name);
            if (s.marks & attribute::read_only) fail(errors::permission_denied);
            s.credit = st->st_size;
            s.mode = st->st_mode & 07777;
        }
    }
    s.temp = std::make_unique<TempFile>(s.item.parent.get());
}

FileWriter::~FileWriter() = default;

void FileWriter::write(std::string_view bytes) {
    State& s = *state_;
    const int64_t size = static_cast<int64_t>(bytes.size());
    const int64_t taken = std::min(s.credit, size);
    if (size > taken) s.ledger.charge(s.item.host.parent_path(), size - taken);
    s.credit -= taken;
    s.temp->write(bytes);
}

void FileWriter::commit() {
    State& s = *state_;
    s.temp->finish(s.mode, s.marks, false);
    s.machine.check_fault(fault_point("fs", "write"), s.path);
    s.temp->rename_to(s.item.name);
}

}  // namespace vestra::platform::fs
