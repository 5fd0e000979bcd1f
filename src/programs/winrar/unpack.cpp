#include "programs/winrar/unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/codepage.h"
#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/streams.h"
#include "programs/winrar/entry_names.h"

namespace vestra::programs::winrar {
namespace fs = platform::fs;

namespace {

struct Source {
    fs::FileReader reader;
    std::vector<char> buffer = std::vector<char>(1 << 16);
};

la_ssize_t read_in(archive* a, void* data, const void** block) {
    auto* source = static_cast<Source*>(data);
    try {
        *block = source->buffer.data();
        return static_cast<la_ssize_t>(source->reader.read(source->buffer.data(), source->buffer.size()));
    } catch (const base::Error& e) {
        archive_set_error(a, EIO, "%s", e.description().c_str());
        return -1;
    }
}

la_int64_t seek_in(archive* a, void* data, la_int64_t offset, int whence) {
    try {
        return static_cast<Source*>(data)->reader.seek(offset, whence);
    } catch (const base::Error& e) {
        archive_set_error(a, EIO, "%s", e.description().c_str());
        return ARCHIVE_FATAL;
    }
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

[[noreturn]] void fail(archive* a) {
    const char* text = archive_error_string(a);
    throw base::Error(base::errors::unspecified, text ? text : "archive read failed");
}

// Makes each missing folder of `path` (a Windows path) down from its drive.
void make_folders(platform::machine::Machine& machine, const std::string& path) {
    const auto parsed = fs::parse_windows_path(path);
    if (!parsed) throw base::Error(base::errors::path_not_found, "Path not found");
    std::string folder = std::string(1, parsed->drive) + ":";
    for (const std::string& name : parsed->names) {
        folder += "\\" + name;
        if (!fs::folder_exists(machine, folder)) fs::create_folder(machine, folder);
    }
}

// The entry's name as UTF-8: as stored when the archive marks it so, else in
// the machine's ANSI code page.
std::string entry_name(archive_entry* entry, int code_page) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    const char* raw = archive_entry_pathname(entry);
    return raw ? base::from_ansi(raw, code_page) : std::string();
}

void write_file(platform::machine::Machine& machine, archive* reader, const std::string& path) {
    fs::FileWriter out(machine, path);
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) fail(reader);
        out.write(std::string_view(static_cast<const char*>(block), size));
    }
    out.commit();
}

}  // namespace

UnpackReport unpack(platform::machine::Machine& machine, const std::string& archive_path,
                    const std::string& destination) {
    Source source{fs::FileReader(machine, archive_path)};
    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    archive_read_set_read_callback(reader.get(), read_in);
    archive_read_set_seek_callback(reader.get(), seek_in);
    archive_read_set_callback_data(reader.get(), &source);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK) fail(reader.get());

    const std::string base = fs::ends_with_separator(destination) ? destination : destination + "\\";
    make_folders(machine, base);
    UnpackReport report;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) fail(reader.get());
        const std::string name = entry_name(entry, machine.code_page());
        const auto names = entry_names(name);
        const auto type = archive_entry_filetype(entry);
        const bool link = archive_entry_hardlink(entry) || archive_entry_symlink(entry);
        if (!names || link || (type != AE_IFREG && type != AE_IFDIR)) {
            std::fprintf(stdout, "refused: %s\r\n", base::to_ansi(name, machine.code_page()).c_str());
            ++report.refused;
            continue;
        }
        std::string path = base;
        for (size_t i = 0; i < names->size(); ++i) path += (i ? "\\" : "") + (*names)[i];
        if (type == AE_IFDIR) {
            make_folders(machine, path);
            continue;
        }
        make_folders(machine, path.substr(0, path.rfind('\\')));
        write_file(machine, reader.get(), path);
    }
    return report;
}

}  // namespace vestra::programs::winrar
