#pragma once
// Archives written entry by entry, hostile ones included, for the archiver's tests.
#include <filesystem>
#include <string>
#include <vector>

namespace vestra::testing {

struct ArchiveItem {
    enum Kind { file, folder, symlink, hardlink, device } kind = file;
    std::string name;
    std::string content;  // a file's bytes, a link's target
};

// `format`: "zip" or "tar".
void write_archive(const std::filesystem::path& archive, const std::string& format,
                   const std::vector<ArchiveItem>& items);

}  // namespace vestra::testing
