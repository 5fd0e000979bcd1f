#pragma once
// MD5 (RFC 1321) with the work area each host object carries. Digests are
// stored and compared system-wide as 32 upper-case hex digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vestra::frame::md5 {

class Md5 {
public:
    void init();
    // Throws base::Error (overflow) if the message would reach 2^29 bytes,
    // since the bit length is formed from the 32-bit byte count; the work
    // area is left untouched then.
    void update(const uint8_t* data, size_t len);
    void final();

    // State word A..D (index 0..3) as the signed word callers see.
    int32_t word(int index) const;
    // Words A..D, each low byte first, as upper-case hex.
    std::string hex() const;
    int32_t byte_count() const;

private:
    // Unsigned underneath so that wrapping adds are well defined.
    uint32_t state_[4] = {};
    uint32_t count_ = 0;
    uint8_t buffer_[64] = {};
};

// init, one update with `bytes`, final; returns the digest text.
std::string digest(Md5& md5, std::string_view bytes);

// Digest text of a host file's bytes, using `md5` as the work area; "" on
// any error (missing, a link, not a regular file, unreadable, 512 MiB or more).
std::string file_digest(Md5& md5, const std::string& host_path);

// `bits` becomes bits % 32 (sign of `bits` kept) and is written back; if that
// is not positive `value` is returned unchanged, else `value` is rotated left,
// written back and returned.
int32_t long_left_rotate(int32_t& value, int32_t& bits);

}  // namespace vestra::frame::md5
