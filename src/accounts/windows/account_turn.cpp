/*
 * Takes the machine's named lock on "account:" plus the name with only ASCII A–Z lowered, so "Bob"
 * and "BOB" share one turn while other letters stay as given.
 */
#include "accounts/windows/account_turn.h"

namespace vestra::accounts::windows {
namespace {

std::string key_of(std::string_view account) {
    std::string key = "account:";
    for (const char c : account) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
}

}  // namespace

AccountTurn::AccountTurn(platform::machine::Machine& machine, std::string_view account)
    : lock_(machine, key_of(account)) {}

}  // namespace vestra::accounts::windows
