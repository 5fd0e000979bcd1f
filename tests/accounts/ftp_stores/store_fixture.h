#pragma once
// What the store tests share: a machine with an FTP server folder, its files
// read and written as bytes, and store texts compared with golden texts whose
// random parts are checked by recomputing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/reference_md5.h"
#include "base/codepage.h"
#include "support/temp_machine.h"

namespace vestra::accounts::ftp_stores::testing {

inline std::string md5_text(std::string_view bytes) { return vestra::testing::reference_md5(bytes); }

// Whether `value` is a salted hash of `password`: two letters "a".."y", then the
// MD5 text of the letters and the password in code page 936.
inline bool is_salted_hash_of(std::string_view value, std::string_view password) {
    if (value.size() != 34) return false;
    for (char c : value.substr(0, 2))
        if (c < 'a' || c > 'y') return false;
    return value.substr(2) == md5_text(base::to_ansi(std::string(value.substr(0, 2)) + std::string(password)));
}

// Lines joined, each followed by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

// The lines of a store file (the empty piece after the final CR LF is none).
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find("\r\n", at), text.size());
        lines.emplace_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

inline std::string line_at(std::string_view text, size_t at) {
    const size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = begin == std::string_view::npos || at == 0 ? 0 : begin + 1;
    return std::string(text.substr(from, text.find('\r', from) - from));
}

// Compares a store file with its expected text, byte for byte, except for two
// markers in the expected text:
//   {{salted:PW}}  a salted hash of PW (checked by recomputing its MD5)
//   {{number}}     decimal digits of a number below 9999999999
inline ::testing::AssertionResult matches(std::string_view expected, std::string_view actual) {
    size_t e = 0, a = 0;
    auto differ = [&](const std::string& why) {
        const size_t line =
            static_cast<size_t>(std::count(actual.begin(), actual.begin() + std::min(a, actual.size()), '\n')) + 1;
        return ::testing::AssertionFailure() << why << " at line " << line << "\n  expected: " << line_at(expected, e)
                                             << "\n  actual:   " << line_at(actual, std::min(a, actual.size()));
    };
    while (e < expected.size()) {
        if (expected.substr(e).starts_with("{{")) {
            const size_t end = expected.find("}}", e);
            const std::string_view marker = expected.substr(e + 2, end - e - 2);
            if (marker.starts_with("salted:")) {
                if (!is_salted_hash_of(actual.substr(a, 34), marker.substr(7))) return differ("no salted hash");
                a += 34;
            } else if (marker == "number") {
                size_t n = 0;
                while (a + n < actual.size() && std::isdigit(static_cast<unsigned char>(actual[a + n]))) ++n;
                if (n == 0 || n > 10 || std::stoull(std::string(actual.substr(a, n))) >= 9999999999ULL)
                    return differ("no number below 9999999999");
                a += n;
            } else {
                return differ("unknown marker " + std::string(marker));
            }
            e = end + 2;
            continue;
        }
        if (a >= actual.size()) return differ("file ends early");
        if (expected[e] != actual[a]) return differ("bytes differ");
        ++e;
        ++a;
    }
    if (a != actual.size()) return differ("extra bytes");
    return ::testing::AssertionSuccess();
}

// The FTP server folder and the site base folder on a fresh machine.
class StoreTest : public vestra::testing::TempMachine {
protected:
    static constexpr std::string_view serv = "D:\\Serv-U";
    static constexpr std::string_view www = "D:\\www";

    void SetUp() override {
        TempMachine::SetUp();
        std::filesystem::create_directories(win(serv));
        std::filesystem::create_directories(win(www));
    }

    static std::string golden(std::string_view name) {
        const auto path = std::filesystem::path(VESTRA_TESTS_DIR) / "accounts/ftp_stores/golden" / name;
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string read(std::string_view windows_path) {
        std::ifstream in(win(windows_path), std::ios::binary);
        EXPECT_TRUE(in) << windows_path;
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(std::string_view windows_path, std::string_view bytes) {
        std::filesystem::create_directories(win(windows_path).parent_path());
        std::ofstream(win(windows_path), std::ios::binary) << bytes;
    }
    bool exists(std::string_view windows_path) { return std::filesystem::exists(win(windows_path)); }
    std::filesystem::perms perms(std::string_view windows_path) {
        return std::filesystem::status(win(windows_path)).permissions();
    }

    // Every file below the drive with its bytes, to show that nothing was touched.
    std::map<std::string, std::string> drive_snapshot() {
        std::map<std::string, std::string> files;
        const auto root = win("D:\\");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string name = std::filesystem::relative(entry.path(), root).string();
            files[name] = entry.is_regular_file() ? read_host(entry.path()) : "<folder>";
        }
        return files;
    }

    // The 16-bit result of a call, or the error number as a text.
    static std::string result_of(const com::CallResult& result) {
        if (!result.ok()) return "error " + std::to_string(result.error->number());
        if (!result.value.is<int16_t>()) return "not a 16-bit number: " + base::to_text(result.value);
        return std::to_string(result.value.get<int16_t>());
    }

private:
    static std::string read_host(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

}  // namespace vestra::accounts::ftp_stores::testing
