#pragma once
// MD5 text (upper-case hex) computed by OpenSSL: an independent check of our own.
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vestra::testing {

inline std::string reference_md5(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1) return "EVP_Digest failed";
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(two, sizeof two, "%02X", md[i]);
        hex += two;
    }
    return hex;
}

}  // namespace vestra::testing
