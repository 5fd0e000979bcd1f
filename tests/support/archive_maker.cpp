/*
 * Writes a zip or pax-restricted tar archive through libarchive, one entry per ArchiveItem, in the
 * given order. Any format other than "zip" gives tar. Every entry gets mode 0644 and a type from
 * its kind. Only regular files carry data; for links, content is the target.
 */
#include "support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace vestra::testing {

void write_archive(const std::filesystem::path& path, const std::string& format, const std::vector<ArchiveItem>& items) {
    archive* a = archive_write_new();
    if (format == "zip")
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    // A failed open throws std::runtime_error with libarchive's error text.
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    for (const ArchiveItem& item : items) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, item.name.c_str());
        archive_entry_set_perm(e, 0644);
        switch (item.kind) {
            case ArchiveItem::file:
                archive_entry_set_filetype(e, AE_IFREG);
                // The size goes into the header, and libarchive bounds the data written after it
                // by that size.
                archive_entry_set_size(e, static_cast<la_int64_t>(item.content.size()));
                break;
            case ArchiveItem::folder: archive_entry_set_filetype(e, AE_IFDIR); break;
            case ArchiveItem::symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_symlink(e, item.content.c_str());
                break;
            case ArchiveItem::hardlink:
                // A hard link is written as a regular entry naming its target; the kind check at
                // the data write keeps it without data.
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_hardlink(e, item.content.c_str());
                break;
            case ArchiveItem::device:
                archive_entry_set_filetype(e, AE_IFCHR);
                archive_entry_set_rdev(e, 0x0103);
                break;
        }
        archive_write_header(a, e);
        if (item.kind == ArchiveItem::file) archive_write_data(a, item.content.data(), item.content.size());
        // Each entry is freed once its header and data are written.
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace vestra::testing
