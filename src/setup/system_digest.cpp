/*
 * Computes a file's size and SHA-256 through the system's CryptoAPI provider, reading from the
 * start in 64 KiB chunks. It can also append every byte hashed to a caller's vector. The file is
 * rewound before and after the reading.
 */
#include "setup/system_digest.hpp"

#include <algorithm>
#include <vector>

#include "base/failure.hpp"
#include "file/handle_owners_win32.hpp"

namespace vx {

SealedFile SystemDigestOfOpenFile(File& file, std::vector<std::uint8_t>* bytes) {
    OwnedCryptProvider provider;
    OwnedCryptHash hash;
    // A verify-only context needs no key container.
    if (!CryptAcquireContextW(provider.Receive(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
        !CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.Receive()))
        throw Failure("no SHA-256 provider");
    file.Seek(0);
    SealedFile sealed;
    std::vector<std::uint8_t> buffer(64 * 1024);
    bool hashed = true;
    // The loop ends when ReadSome returns 0, at the end of the file.
    while (const std::size_t n = file.ReadSome(buffer.data(), buffer.size())) {
        hashed = hashed && CryptHashData(hash.get(), buffer.data(), static_cast<DWORD>(n), 0);
        // A hashing failure stops the reading and is raised after the loop.
        if (!hashed) break;
        if (bytes) {
            // Grown through resize, which the program has anyway, rather
            // than a range insert of its own.
            const std::size_t at = bytes->size();
            bytes->resize(at + n);
            std::copy_n(buffer.data(), n, bytes->data() + at);
        }
        sealed.Size += n;
    }
    // On input this is the room available; the provider writes back the digest's length, which
    // must be the full 32 bytes.
    DWORD length = static_cast<DWORD>(sealed.Digest.size());
    if (!hashed || !CryptGetHashParam(hash.get(), HP_HASHVAL, sealed.Digest.data(), &length, 0) ||
        length != sealed.Digest.size())
        throw Failure("hashing failed");
    file.Seek(0);
    return sealed;
}

}  // namespace vx
