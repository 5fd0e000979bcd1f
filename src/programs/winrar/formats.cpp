#include "programs/winrar/formats.h"

#include <archive.h>

#include <cctype>
#include <string>

namespace vestra::programs::winrar {
namespace {

struct Format {
    std::string_view extension;
    int (*format)(archive*);
    int (*filter)(archive*);
};

int tar(archive* a) { return archive_write_set_format_pax_restricted(a); }

// Zip names are written in UTF-8 and marked so; the archive ends where its
// directory ends, without the block padding of tar.
int zip(archive* a) {
    const int status = archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8");
    archive_write_set_bytes_in_last_block(a, 1);
    return status;
}

int seven_zip(archive* a) {
    const int status = archive_write_set_format_7zip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    return status;
}

constexpr Format kFormats[] = {
    {".zip", zip, archive_write_add_filter_none},
    {".7z", seven_zip, archive_write_add_filter_none},
    {".tar", tar, archive_write_add_filter_none},
    {".tar.gz", tar, archive_write_add_filter_gzip},
    {".tgz", tar, archive_write_add_filter_gzip},
    {".tar.bz2", tar, archive_write_add_filter_bzip2},
    {".tbz2", tar, archive_write_add_filter_bzip2},
    {".tar.xz", tar, archive_write_add_filter_xz},
    {".txz", tar, archive_write_add_filter_xz},
};

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void set_format_by_name(archive* writer, std::string_view archive_name) {
    std::string name(archive_name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Format& f : kFormats) {
        if (!ends_with(name, f.extension)) continue;
        f.format(writer);
        f.filter(writer);
        // A compressed tar ends where its data ends, as bsdtar writes it; only
        // a plain tar keeps the padding to whole blocks.
        if (f.filter != archive_write_add_filter_none) archive_write_set_bytes_in_last_block(writer, 1);
        return;
    }
    zip(writer);
    archive_write_add_filter_none(writer);
}

}  // namespace vestra::programs::winrar
