#include "features/upload/data/sha256_hex.h"

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace korvane {

namespace {

// Fetched once: an implicit fetch on every digest would look the algorithm up again.
const EVP_MD* sha256Algorithm()
{
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> algorithm(
        EVP_MD_fetch(nullptr, "SHA256", nullptr), &EVP_MD_free);
    return algorithm.get();
}

} // namespace

QByteArray sha256Hex(const void* data, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* algorithm = sha256Algorithm();
    if (!algorithm || EVP_Digest(data, size, digest, &length, algorithm, nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponible");
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

} // namespace korvane
