#include "platform/fs/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <unordered_map>

#include "platform/fs/attribute_marks.h"
#include "platform/fs/case_free_index.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_entries.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"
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
    machine::Machine& machine;
    std::string path;
    Located item;
    std::shared_ptr<QuotaLedger> ledger;
    std::unique_ptr<TempFile> temp;
    unsigned mode = 0644;
    uint32_t marks = attribute::normal;
    int64_t credit = 0;   // the old file's bytes, which the new one takes over first
    int64_t charged = 0;  // bytes counted against the quotas, given back if never put in place
    uint64_t written = 0;

    ~State() {
        if (!temp || charged == 0) return;
        try {
            ledger->charge(item.host.parent_path(), -charged);
        } catch (const base::Error&) {
            // The count stays high until the next walk of the quota folder.
        }
    }

    // Counts `size` more bytes of the file against the quotas.
    void charge(uint64_t size) {
        const int64_t bytes = static_cast<int64_t>(size);
        const int64_t taken = std::min(credit, bytes);
        if (bytes > taken) {
            ledger->charge(item.host.parent_path(), bytes - taken);
            charged += bytes - taken;
        }
        credit -= taken;
        written += size;
    }
};

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A writer of the located item: refused for a folder or a read-only file.
// `may_exist` false: a look-up has just found no entry of that name.
std::unique_ptr<FileWriter::State> writer_state(machine::Machine& machine, std::string path, Located item,
                                                std::shared_ptr<QuotaLedger> ledger, bool may_exist = true) {
    auto s = std::unique_ptr<FileWriter::State>(
        new FileWriter::State{machine, std::move(path), std::move(item), std::move(ledger), nullptr});
    if (const auto st = may_exist ? stat_item(s->item) : std::nullopt) {
        if (S_ISDIR(st->st_mode)) fail(errors::permission_denied);
        if (S_ISREG(st->st_mode)) {
            s->marks = read_marks(s->item.parent.get(), s->item.name);
            if (s->marks & attribute::read_only) fail(errors::permission_denied);
            s->credit = st->st_size;
            s->mode = st->st_mode & 07777;
        }
    }
    s->temp = std::make_unique<TempFile>(s->item.parent.get());
    return s;
}

}  // namespace

FileWriter::FileWriter(machine::Machine& machine, std::string_view path)
    : state_(writer_state(machine, std::string(path), locate(machine, path), std::make_shared<QuotaLedger>(machine))) {}

FileWriter::FileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWriter::FileWriter(FileWriter&&) noexcept = default;
FileWriter::~FileWriter() = default;

void FileWriter::write(std::string_view bytes) {
    state_->charge(bytes.size());
    state_->temp->write(bytes);
}

void FileWriter::skip_to(uint64_t offset) {
    State& s = *state_;
    if (offset < s.written) fail(errors::path_file_access);
    if (offset == s.written) return;
    s.charge(offset - s.written);
    s.temp->extend_to(offset);
}

uint64_t FileWriter::written() const { return state_->written; }

void FileWriter::commit() {
    State& s = *state_;
    s.temp->finish(s.mode, s.marks, false);
    s.machine.check_fault(fault_point("fs", "write"), s.path);
    // Matched now, not when the writer began: another writer may have made the
    // name meanwhile in another letter case.
    put_in_place(s.item.parent.get(), *s.temp, s.item.given);
    s.temp.reset();
}

// The destination and the folders below it that a run of writes has opened,
// kept open (up to kMostOpen of them) so that entries in any order cost one
// look-up per folder, not one per switch between folders. A folder that
// receives a second entry is indexed (case_free_index.h): each entry is looked
// up there twice (when begun and when put in place), and a folder likely to
// receive more is cheaper watched than read for every look-up.
struct FolderWriter::State {
    struct Folder {
        Fd fd;
        std::filesystem::path host;
        std::string windows;
        uint64_t used = 0;
        uint64_t entries = 0;  // entries this writer has begun in it while open

        void begin_entry() {
            if (++entries == 2) index_case_free(fd.get());
        }
    };
    static constexpr size_t kMostOpen = 64;

    machine::Machine& machine;
    std::shared_ptr<QuotaLedger> ledger;
    Folder top;
    std::unordered_map<std::string, Folder> open;  // the upcased names below the top, "\\" between
    uint64_t clock = 0;

    // The folder of the first `count` of `names`, opening or making those not open yet.
    Folder& hold(const std::vector<std::string>& names, size_t count) {
        for (const std::string& name : names)
            if (!windows_name(name)) fail(base::errors::path_not_found);
        std::vector<std::string> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i] = (i ? keys[i - 1] + "\\" : std::string()) + upcased_name(names[i]);
        size_t held = count;
        Folder* folder = &top;
        while (held > 0) {
            const auto it = open.find(keys[held - 1]);
            if (it != open.end()) {
                folder = &it->second;
                break;
            }
            --held;
        }
        for (size_t i = held; i < count; ++i) folder = &keep(keys[i], open_below(*folder, names[i]));
        folder->used = ++clock;
        return *folder;
    }

    Folder open_below(Folder& parent, const std::string& name) {
        parent.begin_entry();
        Folder folder;
        folder.windows = parent.windows + "\\" + name;
        machine.check_fault(fault_point("fs", "create_folder"), folder.windows);
        bool made = false;
        const std::string entry = find_or_make_folder(parent.fd.get(), name, made);
        folder.fd = Fd(::openat(parent.fd.get(), entry.c_str(), kFolderFlags));
        if (!folder.fd.valid()) fail(errno == ENOTDIR ? errors::file_already_exists : base::errors::path_not_found);
        folder.host = parent.host / entry;
        return folder;
    }

    Folder& keep(const std::string& key, Folder folder) {
        if (open.size() >= kMostOpen) {
            auto oldest = open.begin();
            for (auto it = open.begin(); it != open.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            open.erase(oldest);
        }
        folder.used = ++clock;
        return open.insert_or_assign(key, std::move(folder)).first->second;
    }
};

FolderWriter::FolderWriter(machine::Machine& machine, std::string_view folder)
    : state_(std::make_unique<State>(State{machine, std::make_shared<QuotaLedger>(machine), {}, {}})) {
    const auto parsed = parse_windows_path(folder);
    if (!parsed) fail(base::errors::path_not_found);
    std::string path = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(parsed->drive)))) + ":";
    for (const std::string& name : parsed->names) {
        path += "\\" + name;
        if (!folder_exists(machine, path)) create_folder(machine, path);
    }
    const Located item = locate(machine, parsed->names.empty() ? path + "\\" : path);
    State::Folder& top = state_->top;
    top.fd = open_folder(item);
    if (!top.fd.valid()) fail(base::errors::path_not_found);
    top.host = item.host;
    top.windows = path;
}

FolderWriter::~FolderWriter() = default;

void FolderWriter::make_folders(const std::vector<std::string>& names) { state_->hold(names, names.size()); }

FileWriter FolderWriter::file(const std::vector<std::string>& names) {
    if (names.empty()) fail(base::errors::path_not_found);
    State& s = *state_;
    State::Folder& folder = s.hold(names, names.size() - 1);
    folder.begin_entry();
    Located item;
    item.parent = Fd(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!item.parent.valid()) fail_errno(errno);
    item.given = names.back();
    const auto entry = find_entry(folder.fd.get(), item.given);
    item.name = entry.value_or(item.given);
    item.host = folder.host / item.name;
    return FileWriter(
        writer_state(s.machine, folder.windows + "\\" + item.given, std::move(item), s.ledger, entry.has_value()));
}

}  // namespace vestra::platform::fs
