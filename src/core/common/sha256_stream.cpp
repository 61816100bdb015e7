/*
 * Computes SHA-256 digests as hexadecimal text through OpenSSL, in one call or piece by piece.
 * Both ways share one algorithm object, fetched on first use. A Sha256Stream owns one context that
 * is ready for input once constructed: update feeds it, finishHex closes the digest and starts the
 * next, and peekHex works on a copy.
 */
#include "core/common/sha256_stream.h"

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace korvane {

namespace {

// Fetched once: an implicit fetch at every digest would look the algorithm up again.
const EVP_MD* sha256Algorithm()
{
    // Initialised once even when threads race here. A failed fetch is kept as null, so callers
    // test for it and every later digest throws too.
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
    // `length` is 32 for SHA-256, which toHex turns into 64 characters; the rest of the buffer is
    // unused.
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

Sha256Stream::Sha256Stream()
    : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::runtime_error("SHA-256 indisponible");
    restart();
}

Sha256Stream::~Sha256Stream()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256Stream::restart()
{
    const EVP_MD* algorithm = sha256Algorithm();
    if (!algorithm || EVP_DigestInit_ex2(m_context, algorithm, nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponible");
}

void Sha256Stream::update(const void* data, std::size_t size)
{
    // An empty piece is skipped, so `data` may be null when `size` is 0.
    if (size > 0 && EVP_DigestUpdate(m_context, data, size) != 1)
        throw std::runtime_error("SHA-256 en echec");
}

QByteArray Sha256Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, digest, &length) != 1)
        throw std::runtime_error("SHA-256 en echec");
    // A finalised context takes no more data until it is initialised again. The result is already
    // in `digest`, out of its reach.
    restart();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Sha256Stream::peekHex() const
{
    // Finalising m_context itself would end the running digest. The pointer frees the copy on the
    // throwing path too.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> copy(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context) != 1 || EVP_DigestFinal_ex(copy.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 en echec");
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

} // namespace korvane
