#pragma once
// How many change-notice watches this process holds on a folder: whether the
// file layer looks names up there in its index or by reading the folder.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vestra::platform::fs {

inline int watches_on(const std::filesystem::path& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return -1;
    char inode[32];
    std::snprintf(inode, sizeof inode, " ino:%lx ", static_cast<unsigned long>(st.st_ino));
    int watches = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(fd.path());
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("inotify ") && (line + " ").find(inode) != std::string::npos) ++watches;
    }
    return watches;
}

}  // namespace vestra::platform::fs
