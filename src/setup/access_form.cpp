/*
 * Holds the access window's master address and password, fills them from the access file and
 * writes them back. load runs first; it shows either the any-master placeholder or the stored
 * master field, masked. set checks both fields and calls write, which stores kAnyMaster or
 * md5_string_calc of the address beside frame::access_digest of the password, in the machine's
 * code page. File errors pass through on_file, which names the file, and set turns them into the
 * fatal error box.
 */
#include "setup/access_form.h"

#include "base/codepage.h"
#include "frame/access_file.h"
#include "frame/md5/md5_text.h"
#include "platform/fs/host_file.h"
#include "setup/texts.h"
#include "setup/tool_files.h"

namespace vestra::setup {
namespace {

// A stored address digest is 32 characters long.
constexpr size_t kDigestLength = 32;

size_t dot_separated_parts(std::string_view text) {
    size_t parts = 1;
    for (const char c : text) parts += c == '.';
    return parts;
}

}  // namespace

void AccessForm::load() {
    password_.clear();
    master_ = texts::kAnyMasterPlaceholder;
    master_masked_ = false;
    const auto fields = on_file(*tool_.machine, tool_.folder / frame::kAccessFileName,
                                [&] { return frame::read_access_file(tool_.folder, tool_.machine->code_page()); });
    // A file too short to hold the master field counts as absent.
    if (!fields || fields->size() <= frame::kMasterField) return;
    const std::string& stored = (*fields)[frame::kMasterField];
    // A stored kAnyMaster leaves the placeholder in the box, unmasked.
    if (stored == frame::kAnyMaster) return;
    master_masked_ = true;
    master_ = stored;
}

void AccessForm::set() {
    if (password_.empty()) {
        tool_.desktop.message(texts::kPasswordMissing, Icon::information);
        return;
    }
    // An empty box and the untouched placeholder both mean that any master may connect.
    const bool any_master = master_.empty() || master_ == texts::kAnyMasterPlaceholder;
    if (!any_master && dot_separated_parts(master_) != 4) {
        tool_.desktop.message(texts::kMasterMalformed, Icon::information);
        return;
    }
    try {
        write(any_master);
    } catch (const base::Error& e) {
        end_with_error(tool_.desktop, e);
        return;
    }
    tool_.desktop.message(texts::kAccessSaved, Icon::none);
}

void AccessForm::write(bool any_master) {
    frame::md5::Md5 md5;
    const int code_page = tool_.machine->code_page();
    const std::string master_field =
        any_master ? std::string(frame::kAnyMaster) : frame::md5::md5_string_calc(md5, master_, code_page);
    const std::string line = frame::compose_access_file(frame::access_digest(md5, password_, code_page), master_field);
    // A credential: readable by its owner only, and never left half written.
    const auto file = tool_.folder / frame::kAccessFileName;
    on_file(*tool_.machine, file,
            [&] { platform::fs::replace_host_file(*tool_.machine, file, base::to_ansi(line, code_page), 0600); });
}

void AccessForm::press_master() {
    if (master_ == texts::kAnyMasterPlaceholder) {
        master_.clear();
    } else if (character_count(master_) == kDigestLength) {
        master_.clear();
        master_masked_ = false;
    }
}

void AccessForm::press_password() {
    // Puts the placeholder back into an emptied master box, so that leaving the box blank still
    // reads as "any master".
    if (master_.empty()) master_ = texts::kAnyMasterPlaceholder;
}

}  // namespace vestra::setup
