// SPDX-License-Identifier: Apache-2.0
#include "sha256.h"

#include <array>
#include <cerrno>
#include <memory>

#include <openssl/evp.h>
#include <unistd.h>

namespace calls::detail {

// Streams what is left of the descriptor through OpenSSL in blocks of 64 KiB, so that memory use
// does not grow with the file, then spells the digest in hex. The descriptor is left open, at its
// end after success.
std::optional<std::string> sha256OfDescriptor(int fd)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        // The caller reads the reason from errno, which OpenSSL does not promise to set.
        errno = ENOMEM;
        return std::nullopt;
    }
    std::array<unsigned char, 1 << 16> block;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got));
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int size = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0x0a becomes "0a", so each byte gives two digits.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}

} // namespace calls::detail
