/*
 * Computes MD5 digests of byte strings and of host files through one reusable Md5 work area, and
 * adds a 32-bit left rotation. A digest needs init, then any number of update calls, then final;
 * only after that do hex, word and byte_count describe it. digest and file_digest follow that
 * order themselves. update gathers bytes into a 64-byte buffer and passes whole blocks to
 * transform, which folds them into four state words. final pads the message and appends its bit
 * length, which is why messages stay below 2^29 bytes.
 */
#include "frame/md5/md5.h"

#include <bit>
#include <cstring>

#include "base/error.h"
#include "platform/fs/host_file.h"

namespace vestra::frame::md5 {
namespace {

// The bit length is byte count * 8 in 32 bits, so messages stay below this.
constexpr uint32_t kMaxBytes = uint32_t{1} << 29;
// Large enough that read calls cost next to nothing beside the hashing.
constexpr size_t kReadChunk = size_t{1} << 20;

// Reads four bytes as a little-endian word on any host. memcpy avoids an unaligned load, since p
// points into arbitrary input.
inline uint32_t load_le(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) {
        // On a big-endian host the bytes are reversed, so byte 0 ends up in the low eight bits.
        v = (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
    }
    return v;
}

// Writes v lowest byte first; working byte by byte, it needs no endianness check.
inline void store_le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The message word and constant are added first: they do not depend on the
// previous step, so only the round function sits on the dependency chain.
template <uint32_t K, int S>
inline void ff(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a += x + K;
    // Same value as (b & c) | (~b & d): each bit comes from c where b has a 1, and from d where b
    // has a 0.
    a += ((c ^ d) & b) ^ d;
    a = std::rotl(a, S) + b;
}

// (d & b) | (~d & c) as a sum of disjoint parts: ~d & c is ready early.
template <uint32_t K, int S>
inline void gg(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a += x + K;
    // The two parts never share a set bit, so adding them equals or-ing them.
    a += ~d & c;
    a += d & b;
    a = std::rotl(a, S) + b;
}

template <uint32_t K, int S>
inline void hh(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a += x + K;
    // Bitwise parity of the three words.
    a += b ^ (c ^ d);
    a = std::rotl(a, S) + b;
}

template <uint32_t K, int S>
inline void ii(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a += x + K;
    a += c ^ (b | ~d);
    a = std::rotl(a, S) + b;
}

// Transforms `blocks` consecutive 64-byte blocks, keeping the state in registers.
void transform(uint32_t state[4], const uint8_t* p, size_t blocks) {
    // Working copies of the state. The steps of every block touch only these locals.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks != 0; --blocks, p += 64) {
        // The state before this block, added back at its end.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
        auto x = [p](int i) { return load_le(p + 4 * i); };

        // Each step updates one word, and the next step rotates the roles, so the argument order
        // repeats every four lines. This round takes message words 0 to 15 in order.
        ff<0xd76aa478, 7>(a, b, c, d, x(0));
        ff<0xe8c7b756, 12>(d, a, b, c, x(1));
        ff<0x242070db, 17>(c, d, a, b, x(2));
        ff<0xc1bdceee, 22>(b, c, d, a, x(3));
        ff<0xf57c0faf, 7>(a, b, c, d, x(4));
        ff<0x4787c62a, 12>(d, a, b, c, x(5));
        ff<0xa8304613, 17>(c, d, a, b, x(6));
        ff<0xfd469501, 22>(b, c, d, a, x(7));
        ff<0x698098d8, 7>(a, b, c, d, x(8));
        ff<0x8b44f7af, 12>(d, a, b, c, x(9));
        ff<0xffff5bb1, 17>(c, d, a, b, x(10));
        ff<0x895cd7be, 22>(b, c, d, a, x(11));
        ff<0x6b901122, 7>(a, b, c, d, x(12));
        ff<0xfd987193, 12>(d, a, b, c, x(13));
        ff<0xa679438e, 17>(c, d, a, b, x(14));
        ff<0x49b40821, 22>(b, c, d, a, x(15));

        // This round starts at word 1 and steps by 5 modulo 16.
        gg<0xf61e2562, 5>(a, b, c, d, x(1));
        gg<0xc040b340, 9>(d, a, b, c, x(6));
        gg<0x265e5a51, 14>(c, d, a, b, x(11));
        gg<0xe9b6c7aa, 20>(b, c, d, a, x(0));
        gg<0xd62f105d, 5>(a, b, c, d, x(5));
        gg<0x02441453, 9>(d, a, b, c, x(10));
        gg<0xd8a1e681, 14>(c, d, a, b, x(15));
        gg<0xe7d3fbc8, 20>(b, c, d, a, x(4));
        gg<0x21e1cde6, 5>(a, b, c, d, x(9));
        gg<0xc33707d6, 9>(d, a, b, c, x(14));
        gg<0xf4d50d87, 14>(c, d, a, b, x(3));
        gg<0x455a14ed, 20>(b, c, d, a, x(8));
        gg<0xa9e3e905, 5>(a, b, c, d, x(13));
        gg<0xfcefa3f8, 9>(d, a, b, c, x(2));
        gg<0x676f02d9, 14>(c, d, a, b, x(7));
        gg<0x8d2a4c8a, 20>(b, c, d, a, x(12));

        // This round starts at word 5 and steps by 3 modulo 16.
        hh<0xfffa3942, 4>(a, b, c, d, x(5));
        hh<0x8771f681, 11>(d, a, b, c, x(8));
        hh<0x6d9d6122, 16>(c, d, a, b, x(11));
        hh<0xfde5380c, 23>(b, c, d, a, x(14));
        hh<0xa4beea44, 4>(a, b, c, d, x(1));
        hh<0x4bdecfa9, 11>(d, a, b, c, x(4));
        hh<0xf6bb4b60, 16>(c, d, a, b, x(7));
        hh<0xbebfbc70, 23>(b, c, d, a, x(10));
        hh<0x289b7ec6, 4>(a, b, c, d, x(13));
        hh<0xeaa127fa, 11>(d, a, b, c, x(0));
        hh<0xd4ef3085, 16>(c, d, a, b, x(3));
        hh<0x04881d05, 23>(b, c, d, a, x(6));
        hh<0xd9d4d039, 4>(a, b, c, d, x(9));
        hh<0xe6db99e5, 11>(d, a, b, c, x(12));
        hh<0x1fa27cf8, 16>(c, d, a, b, x(15));
        hh<0xc4ac5665, 23>(b, c, d, a, x(2));

        // This round starts at word 0 and steps by 7 modulo 16.
        ii<0xf4292244, 6>(a, b, c, d, x(0));
        ii<0x432aff97, 10>(d, a, b, c, x(7));
        ii<0xab9423a7, 15>(c, d, a, b, x(14));
        ii<0xfc93a039, 21>(b, c, d, a, x(5));
        ii<0x655b59c3, 6>(a, b, c, d, x(12));
        ii<0x8f0ccc92, 10>(d, a, b, c, x(3));
        ii<0xffeff47d, 15>(c, d, a, b, x(10));
        ii<0x85845dd1, 21>(b, c, d, a, x(1));
        ii<0x6fa87e4f, 6>(a, b, c, d, x(8));
        ii<0xfe2ce6e0, 10>(d, a, b, c, x(15));
        ii<0xa3014314, 15>(c, d, a, b, x(6));
        ii<0x4e0811a1, 21>(b, c, d, a, x(13));
        ii<0xf7537e82, 6>(a, b, c, d, x(4));
        ii<0xbd3af235, 10>(d, a, b, c, x(11));
        ii<0x2ad7d2bb, 15>(c, d, a, b, x(2));
        ii<0xeb86d391, 21>(b, c, d, a, x(9));

        // Feed-forward: the block's result is added to its starting state, wrapping modulo 2^32.
        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    // Written back once after all blocks; with zero blocks the state is unchanged.
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

// Sets the fixed MD5 starting state and clears the byte count, so one object can begin a new
// digest after any earlier one.
void Md5::init() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    count_ = 0;
}

void Md5::update(const uint8_t* data, size_t len) {
    // Checked before any byte is taken, so a refused call leaves the work area as it was. Written
    // as a subtraction so it cannot wrap: with count_ at 2^29 - 10, any len of 10 or more is
    // refused.
    if (len >= kMaxBytes - count_) throw base::Error(base::errors::overflow, "Overflow");
    if (len == 0) return;
    // Bytes already waiting in the buffer from earlier calls.
    size_t have = count_ % 64;
    count_ += static_cast<uint32_t>(len);
    if (have != 0) {
        // Example: with 10 bytes waiting and len 100, 54 bytes complete the buffer, it is
        // transformed, and 46 go on below. With len 20, the buffer only grows to 30 and the call
        // returns.
        const size_t take = len < 64 - have ? len : 64 - have;
        std::memcpy(buffer_ + have, data, take);
        data += take;
        len -= take;
        if (have + take < 64) return;
        transform(state_, buffer_, 1);
    }
    // Whole blocks straight from the input, no copy through the buffer.
    const size_t blocks = len / 64;
    transform(state_, data, blocks);
    data += blocks * 64;
    len -= blocks * 64;
    // A tail shorter than a block waits at offset 0, matching count_ % 64.
    if (len != 0) std::memcpy(buffer_, data, len);
}

void Md5::final() {
    // Pads in place: one 0x80 byte, then zeros, then the bit length in the block's last 8 bytes.
    size_t have = count_ % 64;
    buffer_[have++] = 0x80;
    // No room for the length: with 60 bytes waiting the marker makes 61, so the block is
    // zero-filled and transformed, and the length goes into a fresh block. With 55 waiting the
    // marker makes exactly 56, and one block suffices.
    if (have > 56) {
        std::memset(buffer_ + have, 0, 64 - have);
        transform(state_, buffer_, 1);
        have = 0;
    }
    std::memset(buffer_ + have, 0, 56 - have);
    // count_ < 2^29, so the bit length fits the low word and the high word is 0.
    store_le(buffer_ + 56, count_ << 3);
    // The high length word is 0 because count_ stays below 2^29.
    store_le(buffer_ + 60, 0);
    transform(state_, buffer_, 1);
}

// A state word as signed 32 bits; only indexes 0 to 3 are accepted.
int32_t Md5::word(int index) const {
    if (index < 0 || index > 3) {
        throw base::Error(base::errors::subscript_out_of_range, "Subscript out of range");
    }
    return static_cast<int32_t>(state_[index]);
}

// 32 uppercase hex digits: each state word's bytes lowest first, and each byte high nibble first.
std::string Md5::hex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (uint32_t w : state_) {
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<uint8_t>(w >> (8 * i));
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0f];
        }
    }
    return out;
}

// Bytes hashed since init; they stay below 2^29, so the cast keeps the value.
int32_t Md5::byte_count() const { return static_cast<int32_t>(count_); }

// Resets the work area first, so any earlier state in md5 is lost. An empty text gives the digest
// of no bytes.
std::string digest(Md5& md5, std::string_view bytes) {
    md5.init();
    md5.update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    md5.final();
    return md5.hex();
}

// Returns the empty text when the reader reports no file, or when reading or hashing raises
// base::Error.
std::string file_digest(Md5& md5, const std::string& host_path) {
    // The work area is left alone when the file cannot be read at all.
    bool started = false;
    try {
        // update() still refuses a file that grew too big while it was read.
        const bool read = platform::fs::read_host_file_chunks(host_path, kMaxBytes, kReadChunk,
                                                              [&](const uint8_t* bytes, size_t size) {
                                                                  if (!started) md5.init();
                                                                  started = true;
                                                                  md5.update(bytes, size);
                                                              });
        // A false answer from the chunk reader is taken as no file.
        if (!read) return "";
    } catch (const base::Error&) {
        return "";
    }
    // A file read without any chunk is empty; its digest is then that of no bytes.
    if (!started) md5.init();
    md5.final();
    return md5.hex();
}

// Both arguments are by reference: bits is left reduced modulo 32, value is left rotated, and the
// new value is also returned.
int32_t long_left_rotate(int32_t& value, int32_t& bits) {
    // C++ % keeps the sign: 33 becomes 1, while -1 stays -1.
    bits %= 32;
    // Zero or negative counts rotate nothing: with bits -1 the value comes back unchanged.
    if (bits <= 0) return value;
    value = static_cast<int32_t>(std::rotl(static_cast<uint32_t>(value), bits));
    return value;
}

}  // namespace vestra::frame::md5
