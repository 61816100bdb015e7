/*
 * Hashes a file with OpenSSL's EVP calls over fixed-size reads, so memory use does not grow with
 * the file. A failed open, read or digest step gives no value, never the hash of a part.
 */
#include "features/sync/application/file_sha256.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace korvane {

std::optional<QString> FileSha256::of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // Left unfilled because only the bytes just read are hashed. An empty file ends the loop at
    // once and still gets a digest, that of no bytes.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.constData(), static_cast<size_t>(read)) != 1)
            return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    // Only length bytes are valid: 32 for SHA-256, which makes 64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

bool FileSha256::matches(const QString& actual, const QString& expected)
{
    return actual.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace korvane
