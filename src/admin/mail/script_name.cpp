/*
 * Makes and recognizes the names of generated mail scripts. new_script_name draws five random
 * letters and appends the local time's fields as unpadded numbers plus ".asp", and is_script_name
 * checks that shape back.
 */
#include "admin/mail/script_name.h"

#include "platform/machine/clock.h"
#include "platform/random/random.h"

namespace vestra::admin::mail {
namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxy";  // no "z"
constexpr size_t kLetterCount = 5;
constexpr std::string_view kExtension = ".asp";

}  // namespace

std::string new_script_name(platform::machine::Machine& machine) {
    std::string name;
    for (size_t i = 0; i < kLetterCount; ++i) name += kLetters[platform::random::uniform_below(kLetters.size())];
    const base::DateTime t = platform::machine::local_time(machine.now());
    // The fields have no zero padding, so the length of the digit run varies with the time.
    for (const int field : {t.year, t.month, t.day, t.hour, t.minute, t.second}) name += std::to_string(field);
    return name + std::string(kExtension);
}

bool is_script_name(std::string_view name) {
    // Needing more than nine characters guarantees at least one digit: "abcde7.asp" passes while
    // "abcde.asp" does not.
    if (name.size() <= kLetterCount + kExtension.size() || !name.ends_with(kExtension)) return false;
    for (size_t i = 0; i < kLetterCount; ++i)
        if (kLetters.find(name[i]) == std::string_view::npos) return false;
    for (size_t i = kLetterCount; i < name.size() - kExtension.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace vestra::admin::mail
