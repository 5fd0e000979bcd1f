/*
 * Hashes and checks account passwords with libcrypt, which is loaded from a shared library on
 * first use. hash_password turns 16 random bytes and the cost into a "$y$" setting with
 * crypt_gensalt_rn, then runs crypt_r. password_matches reruns crypt_r with the stored hash as its
 * setting and compares the two outputs.
 */
#include "platform/winnt/password_hash.h"

#include <crypt.h>
#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <memory>

#include "base/error.h"
#include "platform/library/shared_library.h"
#include "platform/machine/machine.h"

namespace vestra::platform::winnt {
namespace {

constexpr size_t kSaltBytes = 16;
// password_hash_cost gives 0 for any text that is not a whole decimal number of at most 11: "12",
// "-1", "5x" and "" all give 0.
constexpr unsigned long kMaxCost = 11;

[[noreturn]] void fail(const char* what) { throw base::Error(base::errors::unspecified, what); }

// Loops because getrandom may fill fewer bytes than asked, and it retries when interrupted
// (EINTR).
void random_bytes(unsigned char* out, size_t size) {
    while (size > 0) {
        const ssize_t n = getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("no randomness for a password salt");
        }
        out += n;
        size -= static_cast<size_t>(n);
    }
}

struct Crypt {
    decltype(&::crypt_r) crypt_r;
    decltype(&::crypt_gensalt_rn) crypt_gensalt_rn;
};

// libcrypt, opened on the first hash (platform/library): most calls never hash a password.
const Crypt& libcrypt() {
    // Loaded once in a function-local static; if loading throws, the next call tries again.
    static const Crypt api = [] {
        const library::SharedLibrary file(VESTRA_CRYPT_SONAME);
        Crypt loaded{};
        file.resolve("crypt_r", loaded.crypt_r);
        file.resolve("crypt_gensalt_rn", loaded.crypt_gensalt_rn);
        return loaded;
    }();
    return api;
}

// crypt_r's work area is large; keep it off the stack.
std::string run_crypt(const Crypt& crypt, std::string_view password, const char* setting) {
    if (password.find('\0') != std::string_view::npos) fail("a password cannot hold a NUL character");
    auto data = std::make_unique<crypt_data>();
    const std::string phrase(password);
    const char* hash = crypt.crypt_r(phrase.c_str(), setting, data.get());
    // A failing crypt returns NULL or a text starting with "*".
    if (!hash || hash[0] == '*') fail("password hashing failed");
    return hash;
}

}  // namespace

std::string hash_password(std::string_view password, unsigned long cost) {
    unsigned char salt[kSaltBytes];
    random_bytes(salt, sizeof salt);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    const Crypt& crypt = libcrypt();
    if (!crypt.crypt_gensalt_rn("$y$", cost, reinterpret_cast<const char*>(salt), sizeof salt, setting, sizeof setting))
        fail("cannot make a password salt");
    return run_crypt(crypt, password, setting);
}

unsigned long password_hash_cost(machine::Machine& machine) {
    const std::string text = machine.setting("password_hash_cost");
    unsigned long cost = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), cost);
    if (ec != std::errc() || end != text.data() + text.size() || cost > kMaxCost) return 0;
    return cost;
}

bool password_matches(std::string_view password, std::string_view hash) {
    // Hashes that do not start with '$', the empty one included, fail before the library is
    // loaded.
    if (hash.empty() || hash[0] != '$' || password.find('\0') != std::string_view::npos) return false;
    const Crypt& crypt = libcrypt();  // a library that cannot be loaded is an error, not a wrong password
    std::string computed;
    try {
        computed = run_crypt(crypt, password, std::string(hash).c_str());
    } catch (const base::Error&) {
        return false;
    }
    if (computed.size() != hash.size()) return false;
    // Each byte is compared with no early exit, so the time does not depend on where the first
    // difference lies.
    unsigned char diff = 0;
    for (size_t i = 0; i < hash.size(); ++i) diff |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return diff == 0;
}

}  // namespace vestra::platform::winnt
