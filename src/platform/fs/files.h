#pragma once
// The file-system object's operations over Windows paths on the emulated machine.
// Failures raise base::Error with the scripting runtime's numbers (53 file not
// found, 76 path not found, 58 file already exists, 70 permission denied, 61 disk
// full). Every call checks the fault rules of layer "fs" with its operation name
// and the Windows path as target.
//
// Symbolic links are never followed, at the end of a path or on the way: a path
// through a link names nothing, and a link itself is neither file nor folder (it
// shows in listings as a link, and deleting it removes the link). A drive's root
// folder may itself be a link (a drive mounted elsewhere).
//
// Attributes (read-only, hidden, system, archive) are kept in the extended
// attribute "user.vestra.attributes" of the file or folder, so that they move,
// copy and vanish with it. The layer itself honours read-only: such a file is
// not written, replaced or deleted without force, such a folder not removed.
//
// Writes into a folder that lies under a directory quota (platform/quota) are
// refused with "Disk full" when they would take it past its limit.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs {

using machine::Machine;

namespace errors {
inline constexpr int32_t file_already_exists = 58;
inline constexpr int32_t disk_full = 61;
inline constexpr int32_t permission_denied = 70;
inline constexpr int32_t path_file_access = 75;
}  // namespace errors

// The file-system object's attribute marks.
namespace attribute {
inline constexpr uint32_t normal = 0;
inline constexpr uint32_t read_only = 1;
inline constexpr uint32_t hidden = 2;
inline constexpr uint32_t system = 4;
inline constexpr uint32_t directory = 16;
inline constexpr uint32_t archive = 32;
inline constexpr uint32_t alias = 1024;  // a symbolic link
// The marks a caller can set.
inline constexpr uint32_t settable = read_only | hidden | system | archive;
}  // namespace attribute

// False for anything else (a link, a missing item, a path that cannot exist).
bool folder_exists(Machine& machine, std::string_view path);
bool file_exists(Machine& machine, std::string_view path);
// The host path of an existing folder, its names as they are on disk ("exists");
// nullopt for anything else.
std::optional<std::filesystem::path> existing_folder(Machine& machine, std::string_view path);

// Size in bytes of a file ("size").
uint64_t file_size(Machine& machine, std::string_view path);

// Whole-file bytes ("read").
std::string read_file(Machine& machine, std::string_view path);
// Whole file decoded from the machine's ANSI code page.
std::string read_text_file(Machine& machine, std::string_view path);

// Replaces (or creates) the whole file atomically ("write"): a temporary file in
// the same folder, flushed, renamed over the old one; a failure leaves the old
// file as it was (the fault rule is checked just before the rename). `mode`
// applies to a file that did not exist; an existing file keeps its mode and
// attributes. A read-only or missing-folder target raises.
void replace_file(Machine& machine, std::string_view path, std::string_view bytes, unsigned mode = 0644);
// The same with UTF-8 text written in the machine's ANSI code page.
void replace_text_file(Machine& machine, std::string_view path, std::string_view text, unsigned mode = 0644);

// Makes one folder ("create_folder"); its parent must exist (76); an existing
// file or folder of that name in any letter case raises 58. The look-up and the
// creation are one step under the parent folder's lock.
void create_folder(Machine& machine, std::string_view path);

// Deletes a file or a link ("delete"); a folder or missing item raises 53, a
// read-only file raises 70 unless `force`.
void delete_file(Machine& machine, std::string_view path, bool force = false);
// Removes an empty folder ("remove_folder"): 76 when missing, 75 when not empty,
// 70 when read-only or a drive root.
void remove_folder(Machine& machine, std::string_view path);

// Copies a file ("copy"). A `to` ending in a separator names the folder that
// receives it under its own name. An existing target file is replaced only with
// `overwrite` (else 58) and only when not read-only (70); a folder of that name
// raises 70. Attributes go with the copy.
void copy_file(Machine& machine, std::string_view from, std::string_view to, bool overwrite = true);
// Copies a folder tree ("copy"): the target is made when missing, else the tree
// is merged into it, files of the same name replaced as copy_file does (a name
// the target holds in another letter case is that item, and keeps its name).
// Links and special files are not copied. Stops at the first failure (a partial
// copy stays). A target inside the source, or one that holds the source, raises
// 70 with nothing written.
void copy_folder(Machine& machine, std::string_view from, std::string_view to, bool overwrite = true);

// Moves or renames ("move"); `to` ending in a separator as for copies. An
// existing target raises 58 (a change of letter case only is a rename).
void move_file(Machine& machine, std::string_view from, std::string_view to);
void move_folder(Machine& machine, std::string_view from, std::string_view to);

// The attribute marks of a file or folder ("attributes"); a folder carries
// `directory`, a link `alias`. 53 when missing.
uint32_t attributes(Machine& machine, std::string_view path);
// Sets the settable marks ("set_attributes"); the others are ignored. A link
// or special file takes no marks: setting them does nothing. 53 when missing.
void set_attributes(Machine& machine, std::string_view path, uint32_t marks);

}  // namespace vestra::platform::fs
