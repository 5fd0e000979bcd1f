/*
 * Converts text between UTF-8 and a machine's ANSI code page. Each public function first returns
 * pure-ASCII text unchanged. For code page 65001 it only checks that the text is valid UTF-8.
 * Otherwise it runs iconv through converter(), which keeps one open descriptor per code page and
 * direction in a thread-local cache. convert() turns each bad sequence into "?" and carries on,
 * and can flag the loss so that to_ansi_exact can refuse a lossy result.
 */
#include "base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

#include "base/ascii.h"
#include "base/error.h"

namespace vestra::base {
namespace {

// One converter per direction and code page per thread: opening one costs more than
// a short conversion.
struct ConverterCache : std::map<std::pair<int, bool>, iconv_t> {
    // Closes every cached descriptor when the thread that filled the cache ends.
    ~ConverterCache() {
        for (auto& [key, cd] : *this) iconv_close(cd);
    }
};

iconv_t converter(int code_page, bool to_ansi) {
    // One cache per thread, because every iconv call changes the descriptor's conversion state.
    thread_local ConverterCache cache;
    auto key = std::make_pair(code_page, to_ansi);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::string ansi = code_page_charset(code_page);
    iconv_t cd = to_ansi ? iconv_open(ansi.c_str(), "UTF-8") : iconv_open("UTF-8", ansi.c_str());
    // iconv_open returns (iconv_t)-1 for a charset it does not know; the failure is not cached, so
    // each later call for that code page tries again and throws again.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Error(errors::invalid_argument, "unknown code page " + std::to_string(code_page));
    cache.emplace(key, cd);
    return cd;
}

// `lossy`, when given, is set when a character became "?".
std::string convert(std::string_view in, iconv_t cd, bool to_ansi, bool* lossy = nullptr) {
    // Resets any shift state that an earlier conversion left on the cached descriptor.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // First guess at the output size, doubled on E2BIG: for example, 10 input bytes start with 36
    // bytes of room.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    size_t done = 0;
    while (src_left > 0) {
        char* dst = out.data() + done;
        size_t dst_left = out.size() - done;
        const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        // Recomputed from dst_left after every call; resize keeps the converted prefix, so nothing
        // is lost when the buffer grows.
        done = out.size() - dst_left;
        // Any result other than (size_t)-1 means iconv consumed all remaining input.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (a sequence cut short at the end): one "?" for the bad
        // character, then go on after it.
        if (lossy) *lossy = true;
        // Makes room for the "?" when the buffer is exactly full.
        if (done + 1 > out.size()) out.resize(out.size() * 2);
        out[done++] = '?';
        size_t skip = 1;
        if (to_ansi) {  // skip the whole UTF-8 character
            const auto lead = static_cast<unsigned char>(*src);
            // The lead byte gives the character's length, so 0xE4 skips 3 bytes; a stray
            // continuation byte (0x80 to 0xBF) skips only itself. In the ANSI-to-UTF-8 direction
            // one byte is skipped.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // A character cut off at the end of the input skips only the bytes that are left.
            if (skip > src_left) skip = src_left;
        }
        src += skip;
        src_left -= skip;
        // Clears the state left by the failed call, so the next call starts cleanly after the
        // skipped bytes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Drops the unused room at the end of the buffer.
    out.resize(done);
    return out;
}

bool is_ascii(std::string_view s) {
    for (const unsigned char c : base::bytes_of(s))
        if (c >= 0x80) return false;
    return true;
}

// UTF-8 as a code page: what iconv would pass through unchecked (overlong
// forms, surrogates, values past U+10FFFF, the old 5- and 6-byte forms) becomes
// "?", one for each byte of a bad sequence.
std::string checked_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(in[i + k]); };
        const unsigned char lead = b(0);
        // 0xC0 and 0xC1 (which could only start overlong 2-byte forms), 0xF5 and above, and bare
        // continuation bytes get length 0 and become "?".
        size_t len = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (b(k) & 0xC0) == 0x80;
        // E0 followed by a byte below A0 is an overlong form; ED followed by A0 or above encodes a
        // surrogate (U+D800 to U+DFFF).
        if (ok && len == 3) ok = !(lead == 0xE0 && b(1) < 0xA0) && !(lead == 0xED && b(1) >= 0xA0);
        // F0 followed by a byte below 90 is an overlong form; F4 followed by 90 or above is past
        // U+10FFFF.
        if (ok && len == 4) ok = !(lead == 0xF0 && b(1) < 0x90) && !(lead == 0xF4 && b(1) >= 0x90);
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += '?';
            // Only one byte is consumed; the continuation bytes after it then fail on their own,
            // which gives one "?" per byte.
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string code_page_charset(int code_page) {
    if (code_page == 65001) return "UTF-8";
    if (code_page == 1252) return "WINDOWS-1252";
    return "CP" + std::to_string(code_page);
}

std::string to_ansi(std::string_view utf8, int code_page) {
    if (is_ascii(utf8)) return std::string(utf8);
    // For UTF-8 as the code page, the text is checked and not converted.
    if (code_page == 65001) return checked_utf8(utf8);
    return convert(utf8, converter(code_page, true), true);
}

std::optional<std::string> to_ansi_exact(std::string_view utf8, int code_page) {
    if (is_ascii(utf8)) return std::string(utf8);
    if (code_page == 65001) {
        std::string checked = checked_utf8(utf8);
        // Any replacement changes the text, so a difference means some input was not valid UTF-8;
        // a "?" already in the input compares equal and passes.
        if (checked != utf8) return std::nullopt;
        return checked;
    }
    bool lossy = false;
    std::string ansi = convert(utf8, converter(code_page, true), true, &lossy);
    if (lossy) return std::nullopt;
    return ansi;
}

std::string from_ansi(std::string_view bytes, int code_page) {
    if (is_ascii(bytes)) return std::string(bytes);
    if (code_page == 65001) return checked_utf8(bytes);
    return convert(bytes, converter(code_page, false), false);
}

}  // namespace vestra::base
