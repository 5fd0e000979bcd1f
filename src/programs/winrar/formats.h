#pragma once
// What the archiver writes, chosen by the archive name's extension.
#include <string_view>

struct archive;

namespace vestra::programs::winrar {

// Sets the format and compression of a new archive: .zip zip, .7z 7-Zip, .tar
// and its compressed forms (.tar.gz .tgz .tar.bz2 .tbz2 .tar.xz .txz);
// any other name (".rar" included) gets zip.
void set_format_by_name(archive* writer, std::string_view archive_name);

}  // namespace vestra::programs::winrar
