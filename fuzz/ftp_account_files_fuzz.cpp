// The editors of the two one-file-per-account stores over any account file: an
// edit touches only its own account's file, keeps every line that is not the
// edited value, and never adds or drops a line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ftp_stores/store_text.h"
#include "support/fuzz_machine.h"

using vestra::base::Variant;
using vestra::accounts::ftp_stores::split_lines;
namespace fz = vestra::fuzzing;

namespace {

struct Store {
    const char* member;
    const char* folder;     // below the server folder, for domain "d"
    const char* extension;
    std::string_view new_value;  // what the edit writes (a space of 2 MB)
};

constexpr Store stores[] = {
    {"edittwoservspnum", "Users\\d", ".Archive", "2097152"},
    {"geneedittwoservspnum", "Accounts\\d\\users", ".ini", "QuotaMax=2097152"},
};

std::string with_crlf_end(std::string_view file) {
    std::string out;
    for (std::string_view line : split_lines(file)) (out += line) += "\r\n";
    return out;
}

}  // namespace

// Input: a store byte, then the account file of "alice".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Store& store = stores[data[0] % 2];
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto& m = fz::fuzz_machine();
    const std::string folder = std::string("C:\\ftp\\") + store.folder;
    std::filesystem::create_directories(m.win(folder));
    const auto alice = m.win(folder + "\\alice" + store.extension);
    const auto bob = m.win(folder + "\\bob" + store.extension);
    const std::string bob_bytes = "MaxSize\r\n1\r\nVal\r\nQuotaMax=5\r\n";
    fz::write_file(alice, file);
    fz::write_file(bob, bob_bytes);

    m.call(store.member, {Variant("alice"), Variant("2"), Variant("C:\\ftp"), Variant("d")});

    if (fz::read_file(bob) != bob_bytes) std::abort();
    const std::string out = fz::read_file(alice);
    const auto old_lines = split_lines(file), new_lines = split_lines(out);
    if (out == file) return 0;
    if (old_lines.size() != new_lines.size()) std::abort();
    for (size_t i = 0; i < old_lines.size(); ++i)
        if (old_lines[i] != new_lines[i] && new_lines[i] != store.new_value) std::abort();
    // Lines are written back whole, each ended by CR LF.
    if (out != with_crlf_end(out)) std::abort();
    return 0;
}
