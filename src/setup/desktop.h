#pragma once
// What the setup tool's presenters need from the desktop, so that every check
// and step runs without a display: message boxes, the shell, the three windows.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::setup {

enum class Window { load, access, wizard };
enum class Icon { none, information, critical };

class Desktop {
public:
    virtual ~Desktop() = default;
    // A message box titled texts::kMessageTitle; returns when it is closed.
    virtual void message(std::string_view text, Icon icon) = 0;
    // The shell's "open" of an address, owned by `owner`; its result is not looked at.
    virtual void open_site(Window owner, std::string_view address) = 0;
    virtual void show(Window window) = 0;
    virtual void hide(Window window) = 0;
    // Closes every window: the program ends.
    virtual void quit() = 0;
};

// What the tool works on: the emulated machine, its own folder (which holds the
// access file, the lock file and the install parameters), the desktop and the
// product's web site.
struct Tool {
    std::shared_ptr<platform::machine::Machine> machine;
    std::filesystem::path folder;
    Desktop& desktop;
    std::string site_address;
};

// An error no step catches: its number and description in a message box, then
// the program ends.
void end_with_error(Desktop& desktop, const base::Error& error);

// The length of a text in characters, not bytes.
size_t character_count(std::string_view utf8);

}  // namespace vestra::setup
