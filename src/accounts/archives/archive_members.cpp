// filearar and filexrar: a folder of a site packed into an archive, or an
// archive of a site unpacked into one of its folders, by the archiver of the
// component folder, waited for at most the machine's "archiver_wait_seconds".
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/dead_writers.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "platform/process/process.h"

namespace vestra::accounts::archives {
namespace {
namespace fs = platform::fs;
using base::Variant;
using frame::CallContext;
using site_files::existing_root;

namespace codes {
inline constexpr frame::ResultCode no_archiver{-325100, "winrar\\WinRAR.exe is missing from the component folder"};
inline constexpr frame::ResultCode no_archive{-311210, "the archive is missing (or its path leaves the site root)"};
inline constexpr frame::ResultCode no_folder{-311211, "the folder to pack is missing (or its path leaves the site root)"};
inline constexpr frame::ResultCode archive_too_large{-300210, "the archive is not smaller than filesize MB"};
inline constexpr frame::ResultCode folder_too_large{-300211, "the folder is not smaller than filesize MB"};
}  // namespace codes

constexpr double kMegabyte = 1024.0 * 1024.0;

std::filesystem::path archiver(CallContext& call) { return call.component_folder() / "winrar" / "WinRAR.exe"; }

// The path of `relative` below the site root; nullopt when it names nothing there.
std::optional<std::string> site_path(CallContext& call, Variant& ifid, Variant& relative) {
    const auto root = existing_root(call, ifid);
    return root ? fs::path_beneath(*root, base::to_text(relative)) : std::nullopt;
}

// The path of a new item below the root of an existing site: `outside` when it
// leads above the root, nullopt when it holds a name Windows cannot hold (the
// archiver could not write there).
std::optional<std::string> new_site_path(CallContext& call, Variant& ifid, Variant& relative, bool& outside) {
    const std::string text = base::to_text(relative);
    outside = fs::leads_above(text);
    const auto root = existing_root(call, ifid);
    return root && !outside ? fs::path_beneath(*root, text) : std::nullopt;
}

// Whether a size in bytes reaches the limit in MB (0: no limit).
bool too_large(uint64_t bytes, Variant& filesize) {
    const double limit = base::number_of(filesize).value_or(0);
    return limit != 0 && static_cast<double>(bytes) / kMegabyte >= limit;
}

// Runs the archiver with `command` after its own path; its result is not
// examined. An archiver ended at the wait limit leaves no half-written file:
// its temporary files in `written` (the archive's folder, or the whole
// destination tree) are removed.
void run(CallContext& call, const std::string& command, const std::string& written, bool whole_tree) {
    const auto exe = archiver(call);
    const auto seconds = call.machine().count_setting("archiver_wait_seconds");
    base::PendingError error;
    error.attempt([&] {
        const auto code = platform::process::run_program_bounded(
            call.machine(), exe, platform::process::quoted_argument(exe.string()) + command,
            std::chrono::seconds(seconds));
        if (code) return;
        const std::string folder = whole_tree ? written : written.substr(0, written.find_last_of('\\') + 1);
        fs::remove_dead_writers_files(call.machine(), folder, whole_tree);
    });
}

Variant filearar(CallContext& call, Variant& ifid, Variant& rarfilename, Variant& Filepath, Variant& filesize) {
    if (!fs::host_file_exists(archiver(call))) return base::code(codes::no_archiver);
    const auto folder = site_path(call, ifid, Filepath);
    if (!site_files::is_folder(call, folder)) return base::code(codes::no_folder);
    bool outside = false;
    const auto archive = new_site_path(call, ifid, rarfilename, outside);
    if (outside) return base::code(codes::no_folder);
    uint64_t bytes = 0;
    base::PendingError error;
    error.attempt([&] { bytes = fs::folder_usage(call.machine(), *folder, 0, true).bytes; });
    if (too_large(bytes, filesize)) return base::code(codes::folder_too_large);
    if (archive)
        run(call, " a -ibck -r -o+ -y " + platform::process::quoted_argument(*archive) + " " +
                      platform::process::quoted_argument(*folder),
            *archive, false);
    return base::ok();
}

Variant filexrar(CallContext& call, Variant& ifid, Variant& rarfilename, Variant& Filepath, Variant& filesize) {
    if (!fs::host_file_exists(archiver(call))) return base::code(codes::no_archiver);
    const auto archive = site_path(call, ifid, rarfilename);
    if (!site_files::is_file(call, archive)) return base::code(codes::no_archive);
    bool outside = false;
    auto destination = new_site_path(call, ifid, Filepath, outside);
    if (outside) return base::code(codes::no_archive);
    if (destination && !fs::ends_with_separator(*destination)) *destination += "\\";
    uint64_t bytes = 0;
    base::PendingError error;
    error.attempt([&] { bytes = fs::file_size(call.machine(), *archive); });
    if (too_large(bytes, filesize)) return base::code(codes::archive_too_large);
    if (destination)
        run(call, " x -ibck -r -o+ -y " + platform::process::quoted_argument(*archive) + " " +
                      platform::process::quoted_argument(*destination),
            *destination, true);
    return base::ok();
}

}  // namespace

VESTRA_BODY(filearar);
VESTRA_BODY(filexrar);
VESTRA_RESULTS(filexrar, codes::no_archiver, codes::no_archive, codes::archive_too_large);
VESTRA_RESULTS(filearar, codes::no_archiver, codes::no_folder, codes::folder_too_large);

}  // namespace vestra::accounts::archives
