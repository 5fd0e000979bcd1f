#include "accounts/windows/account_work_lock.h"

#include <set>

namespace vestra::accounts::windows {
namespace {

std::string key_of(std::string_view account) {
    std::string key = "account:";
    for (const char c : account) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
}

// The turns this thread holds, by machine root and key. A lock file taken a
// second time on another descriptor would wait for the thread itself.
thread_local std::set<std::string> held_here;

}  // namespace

AccountWorkLock::AccountWorkLock(platform::machine::Machine& machine, std::string_view account) {
    const std::string key = key_of(account);
    std::string held = machine.root().string() + '\n' + key;
    if (held_here.contains(held)) return;
    lock_.emplace(machine, key);
    held_here.insert(held);
    held_ = std::move(held);
}

AccountWorkLock::~AccountWorkLock() {
    if (!held_.empty()) held_here.erase(held_);
}

std::string account_of_home(std::string_view folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    const size_t slash = folder.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

}  // namespace vestra::accounts::windows
