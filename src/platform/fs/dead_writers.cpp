/*
 * Sweeps dead writers' temporary files from a folder and, with whole_tree, from each subfolder
 * below it. Any base::Error from locating, opening or listing a folder is swallowed, so the sweep
 * simply stops wherever a folder cannot be read.
 */
#include "platform/fs/dead_writers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/error.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using namespace detail;

namespace {

void sweep_tree(int folder_fd, bool whole_tree) {
    remove_dead_writers_files(folder_fd);
    if (!whole_tree) return;
    std::vector<std::string> names;
    try {
        names = folder_names(folder_fd);
    } catch (const base::Error&) {
        // A folder whose names cannot be listed ends the descent here; its own files were already
        // swept above.
        return;
    }
    for (const std::string& name : names) {
        // O_DIRECTORY with O_NOFOLLOW makes openat fail on plain files and links, so only real
        // subfolders are entered.
        const Fd sub(::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub.valid()) sweep_tree(sub.get(), true);
    }
}

}  // namespace

void remove_dead_writers_files(machine::Machine& machine, std::string_view folder, bool whole_tree) {
    try {
        const Fd fd = open_folder(locate(machine, folder));
        if (fd.valid()) sweep_tree(fd.get(), whole_tree);
    } catch (const base::Error&) {
    }
}

}  // namespace vestra::platform::fs
