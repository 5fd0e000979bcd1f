#pragma once
// Inside the fs layer: a new file's content written beside its target, then put
// in place whole, so a reader never sees half a file. Where the file system
// allows, the file has no name until it is linked in (O_TMPFILE: a writer killed
// part way leaves nothing, and a new name costs one entry made, no rename);
// otherwise, and on its way over an existing entry, it has a temporary name that
// carries the writer's process id: the first temporary file a process makes in
// a folder removes those of writers that died part way there.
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
    // Creates the file in the open folder (mode 0600 until finished).
    explicit TempFile(int folder_fd);
    // Drops the file unless it was put in place.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(std::string_view bytes);
    // Makes the file `size` bytes long with a hole after what is written, and
    // goes on writing there.
    void extend_to(uint64_t size);
    // Appends everything left to read from `fd`.
    void copy_from(int fd);
    // Gives it its mode and attribute marks, flushes it to disk when `sync`, closes
    // it (an unnamed one once it is linked in: closing would drop it).
    void finish(unsigned mode, uint32_t marks, bool sync);
    // Puts it in place as `name` in the same folder, over any entry of that name
    // (`over`: the caller expects one; false when it has just found none).
    void rename_to(const std::string& name, bool over = true);
    // Links it in as `name` unless an entry of exactly that name exists (false),
    // then drops the temporary name.
    bool link_as(const std::string& name);

private:
    // Gives the file a temporary name: a new file made so, or (`link`) the
    // unnamed one linked in under it.
    void name_file(bool link);
    // Links the unnamed file in as `name`; false when an entry has that name.
    bool link_unnamed(const std::string& name);
    void close_linked();

    int folder_fd_;
    int fd_ = -1;
    bool unnamed_ = false;
    std::string name_;  // its temporary name while it has one
};

}  // namespace vestra::platform::fs::detail
