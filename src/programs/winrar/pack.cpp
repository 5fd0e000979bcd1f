/*
 * Packs a folder tree in two passes. First it gathers Items by walking the listings depth first,
 * with each folder before its contents and the archive file itself skipped. Then it writes the
 * Items through libarchive into a FileWriter on the machine, using the format that
 * set_format_by_name picks from the archive path. Entry names are relative and use "/", while Item
 * paths keep the Windows form for reading. Any failure raises base::Error, and commit runs only
 * after a close that succeeded.
 */
#include "programs/winrar/pack.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/error.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "platform/fs/streams.h"
#include "programs/winrar/formats.h"

namespace vestra::programs::winrar {
namespace fs = platform::fs;

namespace {

struct Item {
    std::string name;  // in the archive, "/" between folder names
    std::string path;  // Windows path
    fs::Entry entry;
};

// Compares parsed paths name by name with fs::same_name, so two spellings of the archive path
// still match; if either path does not parse, they are not the same.
bool same_path(const std::string& a, const std::string& b) {
    const auto pa = fs::parse_windows_path(a), pb = fs::parse_windows_path(b);
    return pa && pb && pa->drive == pb->drive && pa->names.size() == pb->names.size() &&
           std::equal(pa->names.begin(), pa->names.end(), pb->names.begin(), fs::same_name);
}

// Files and folders below `path`, folders before their content; links and
// special files left out.
void collect(platform::machine::Machine& machine, const std::string& path, const std::string& prefix, const std::string& archive,
             std::vector<Item>& items) {
    for (fs::Entry& entry : fs::list_folder(machine, path)) {
        // The two forms differ: "C:\data\a" is the path read from, while "data/a" is the name
        // stored in the archive.
        const std::string child = path + "\\" + entry.name;
        const std::string name = prefix + entry.name;
        if (entry.kind == fs::EntryKind::folder) {
            items.push_back({name, child, entry});
            // The folder is pushed before recursing, which keeps it ahead of its contents in the
            // archive.
            collect(machine, child, name + "/", archive, items);
        } else if (entry.kind == fs::EntryKind::file && !same_path(child, archive)) {
            items.push_back({name, child, std::move(entry)});
        }
    }
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The write callback turns a base::Error into -1, so libarchive reports the failure instead of an
// exception crossing its C code.
la_ssize_t write_out(archive*, void* writer, const void* buffer, size_t size) {
    try {
        static_cast<fs::FileWriter*>(writer)->write(std::string_view(static_cast<const char*>(buffer), size));
        return static_cast<la_ssize_t>(size);
    } catch (const base::Error&) {
        return -1;
    }
}

void check(archive* a, int status) {
    // ARCHIVE_OK and ARCHIVE_WARN pass; only FAILED and FATAL raise, with libarchive's text when
    // it has one.
    if (status < ARCHIVE_WARN) {
        const char* text = archive_error_string(a);
        throw base::Error(base::errors::unspecified, text ? text : "archive write failed");
    }
}

}  // namespace

void pack(platform::machine::Machine& machine, const std::string& archive_path, const std::string& folder) {
    const auto parsed = fs::parse_windows_path(folder);
    if (!parsed) throw base::Error(base::errors::path_not_found, "Path not found");
    // "C:\data" gives entries "data", "data/a" and so on; "C:\data\" gives "a" directly; a bare
    // drive root has no names and so gets an empty prefix.
    const std::string root = fs::ends_with_separator(folder) ? folder.substr(0, folder.size() - 1) : folder;
    const std::string prefix =
        fs::ends_with_separator(folder) || parsed->names.empty() ? std::string() : parsed->names.back() + "/";
    std::vector<Item> items;
    // The folder's own entry, with its own date.
    if (!prefix.empty()) items.push_back({prefix.substr(0, prefix.size() - 1), root, fs::item_entry(machine, root)});
    collect(machine, root, prefix, archive_path, items);

    fs::FileWriter out(machine, archive_path);
    std::unique_ptr<archive, ArchiveDeleter> writer(archive_write_new());
    set_format_by_name(writer.get(), archive_path);
    check(writer.get(), archive_write_open(writer.get(), &out, nullptr, write_out, nullptr));
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    // One 64 KiB buffer and one entry object are reused for every item; the entry is cleared each
    // time.
    std::vector<char> buffer(1 << 16);
    for (const Item& item : items) {
        archive_entry_clear(entry.get());
        archive_entry_set_pathname_utf8(entry.get(), item.name.c_str());
        const auto modified = std::chrono::system_clock::to_time_t(item.entry.modified);
        archive_entry_set_mtime(entry.get(), modified, 0);
        if (item.entry.kind == fs::EntryKind::folder) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            check(writer.get(), archive_write_header(writer.get(), entry.get()));
            continue;
        }
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.entry.size));
        check(writer.get(), archive_write_header(writer.get(), entry.get()));
        fs::FileReader in(machine, item.path);
        // The size in the header is what goes in, even if the file changes meanwhile.
        uint64_t left = item.entry.size;
        while (left > 0) {
            // Never reads past the size already written in the header; a read of 0 from a file
            // that got shorter ends the loop early.
            const size_t n = in.read(buffer.data(), std::min<uint64_t>(buffer.size(), left));
            if (n == 0) break;
            // A negative result is raised as fatal, carrying libarchive's error text.
            if (archive_write_data(writer.get(), buffer.data(), n) < 0) check(writer.get(), ARCHIVE_FATAL);
            left -= n;
        }
    }
    // Closing writes the archive's trailing data; a failure here raises before commit.
    check(writer.get(), archive_write_close(writer.get()));
    out.commit();
}

}  // namespace vestra::programs::winrar
