#pragma once
// Inside the fs layer: a new file's content written beside its target under a
// temporary name, then renamed over it, so a reader never sees half a file. The
// name carries the writer's process id: the first temporary file a process makes
// in a folder removes those of writers that died part way there.
#include <cstdint>
#include <string>
#include <string_view>

namespace vestra::platform::fs::detail {

// Whether the name is one a TempFile takes: such files are nobody's content
// (listings, copies and packing pass them over).
bool is_temp_name(std::string_view name);

// Removes now the temporary files of dead writers in the open folder.
void remove_dead_writers_files(int folder_fd);

class TempFile {
public:
    // Creates the temporary file in the open folder (mode 0600 until finished).
    explicit TempFile(int folder_fd);
    // Removes the temporary file unless it was renamed.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(std::string_view bytes);
    // Makes the file `size` bytes long with a hole after what is written, and
    // goes on writing there.
    void extend_to(uint64_t size);
    // Appends everything left to read from `fd`.
    void copy_from(int fd);
    // Gives it its mode and attribute marks, flushes it to disk when `sync`, closes it.
    void finish(unsigned mode, uint32_t marks, bool sync);
    // Renames it over `name` in the same folder.
    void rename_to(const std::string& name);
    // Links it in as `name` unless an entry of exactly that name exists (false),
    // then drops the temporary name.
    bool link_as(const std::string& name);

private:
    int folder_fd_;
    int fd_ = -1;
    std::string name_;
};

}  // namespace vestra::platform::fs::detail
