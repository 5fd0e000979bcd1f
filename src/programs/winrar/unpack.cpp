#include "programs/winrar/unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <string>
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

// The entry's name as UTF-8. With the locale's UTF-8, libarchive gives every
// name that its archive marks as UTF-8 (zip flag or Unicode path field, pax,
// 7z) or stores in UTF-8 unmarked (tar) as it is; unmarked zip names are read
// in the ANSI code page (open_reader), and so are other names that are no UTF-8.
std::string entry_name(archive_entry* entry, int code_page) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    const char* raw = archive_entry_pathname(entry);
    return raw ? base::from_ansi(raw, code_page) : std::string();
}

// Writes the entry's data blocks at their offsets: the gaps of a sparse entry
// stay holes, and the file ends at the entry's size. Damaged data (a checksum
// that does not match, an entry that cannot be decrypted) raises before the
// file is put in place, so nothing of it is kept.
void write_file(fs::FileWriter out, archive* reader, archive_entry* entry) {
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK) fail(reader);
        out.skip_to(static_cast<uint64_t>(offset));
        out.write(std::string_view(static_cast<const char*>(block), size));
    }
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
        out.skip_to(std::max(out.written(), static_cast<uint64_t>(archive_entry_size(entry))));
    out.commit();
}

// Zips of Windows programs name their entries in the ANSI code page without a
// mark; libarchive then reads them so, and marked names as UTF-8.
void read_unmarked_zip_names_as_ansi(archive* reader, int code_page) {
    archive_read_set_format_option(reader, "zip", "hdrcharset", base::code_page_charset(code_page).c_str());
}

// A folder entry that names the destination itself ("./"): nothing to make.
bool names_the_destination(const std::string& name, int type) {
    return type == AE_IFDIR && name.find_first_not_of("./\\") == std::string::npos && name.find("..") == std::string::npos;
}

void tell(const char* what, const std::string& name, int code_page, const std::string& why = {}) {
    std::fprintf(stdout, "%s: %s%s%s\r\n", what, base::to_ansi(name, code_page).c_str(), why.empty() ? "" : ": ",
                 base::to_ansi(why, code_page).c_str());
}

}  // namespace

UnpackReport unpack(platform::machine::Machine& machine, const std::string& archive_path,
                    const std::string& destination) {
    Source source{fs::FileReader(machine, archive_path)};
    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    read_unmarked_zip_names_as_ansi(reader.get(), machine.code_page());
    archive_read_set_read_callback(reader.get(), read_in);
    archive_read_set_seek_callback(reader.get(), seek_in);
    archive_read_set_callback_data(reader.get(), &source);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK) fail(reader.get());

    fs::FolderWriter folder(machine, destination);
    UnpackReport report;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status == ARCHIVE_FATAL) fail(reader.get());
        const std::string name = entry_name(entry, machine.code_page());
        const auto names = entry_names(name);
        const auto type = archive_entry_filetype(entry);
        const bool link = archive_entry_hardlink(entry) || archive_entry_symlink(entry);
        if (status != ARCHIVE_FAILED && names_the_destination(name, type)) continue;
        if (status == ARCHIVE_FAILED || !names || link || (type != AE_IFREG && type != AE_IFDIR)) {
            tell("refused", name, machine.code_page());
            ++report.refused;
            continue;
        }
        // An entry that cannot be written (damaged, a file where a folder is,
        // a name too long) is passed over and the rest unpacked. A full quota
        // ends the unpacking, and so does an archive that cannot be read on.
        try {
            if (type == AE_IFDIR)
                folder.make_folders(*names);
            else
                write_file(folder.file(*names), reader.get(), entry);
        } catch (const base::Error& e) {
            if (e.number() == fs::errors::disk_full) throw;
            tell("failed", name, machine.code_page(), e.description());
            ++report.failed;
        }
    }
    return report;
}

}  // namespace vestra::programs::winrar
