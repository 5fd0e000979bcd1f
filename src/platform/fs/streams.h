#pragma once
// Files read and written piece by piece, for programs that move more than fits
// in memory (the archiver). Paths, links and error numbers as in files.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// An existing file open for reading ("read"); 53 when it is no file.
class FileReader {
public:
    FileReader(machine::Machine& machine, std::string_view path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to `size` bytes; 0 at the end.
    size_t read(char* buffer, size_t size);
    // Moves the read position as lseek does; returns the new one.
    int64_t seek(int64_t offset, int whence);

private:
    int fd_ = -1;
};

// A file written under a temporary name beside its target and put in place by
// commit(), so nobody sees it half written and a failure leaves the old file
// (or none) as it was. An existing file is replaced (keeping its mode and
// marks) unless read-only (70); a folder of that name raises 70, a missing
// folder 76. Each piece is charged to the directory quotas before it is written
// ("Disk full"). Fault rule: "fs" "write", checked before the file appears.
class FileWriter {
public:
    FileWriter(machine::Machine& machine, std::string_view path);
    ~FileWriter();
    FileWriter(FileWriter&&) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(std::string_view bytes);
    // Leaves a hole up to `offset` (a sparse file's unwritten part); charged as
    // written. An offset behind what is written raises.
    void skip_to(uint64_t offset);
    uint64_t written() const;
    void commit();

    struct State;

private:
    friend class FolderWriter;
    explicit FileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A destination folder held open for a run of writes below it (an unpacking):
// each subfolder is looked up or made once while the writes stay in it, not
// again from the drive root for every file, and all the files are charged to
// one account of the directory quotas, which walks each quota folder once.
// Names below the folder match existing ones without regard to case. Fault
// rules as for create_folder and FileWriter.
class FolderWriter {
public:
    // Makes the folder and any missing folder above it.
    FolderWriter(machine::Machine& machine, std::string_view folder);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // Makes the folders `names` below the folder, each missing one in turn.
    void make_folders(const std::vector<std::string>& names);
    // A writer of the file `names` below the folder, its folders made first.
    FileWriter file(const std::vector<std::string>& names);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vestra::platform::fs
