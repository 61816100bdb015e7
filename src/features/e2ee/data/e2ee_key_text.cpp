/*
 * Turns raw key bytes into a labelled base64 block or a SHA-256 fingerprint, and wipes buffers
 * that may have held a private key.
 */
#include "features/e2ee/data/e2ee_key_text.h"

#include "features/e2ee/data/x25519_key_material.h"

#include <QByteArray>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace korvane {

namespace {

constexpr qsizetype kKeyTextLineLength = 64;

void wipeSecretBytes(QByteArray& bytes)
{
    // A shared buffer is skipped because data() would detach it first, and the wipe would then hit
    // a fresh copy.
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

} // namespace

QString e2eeKeyText(QLatin1String label, const unsigned char* bytes, std::size_t size)
{
    // fromRawData wraps the key bytes without copying them, so no second raw copy needs wiping.
    QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size)).toBase64();
    const QByteArray begin
        = QByteArrayLiteral("-----BEGIN ") + QByteArray(label.data(), label.size()) + QByteArrayLiteral("-----\n");
    const QByteArray end
        = QByteArrayLiteral("-----END ") + QByteArray(label.data(), label.size()) + QByteArrayLiteral("-----");
    // Rounded up, one line feed per line: a 32-byte key gives 44 base64 characters, and (44 + 63)
    // / 64 = 1.
    const qsizetype lines = (body.size() + kKeyTextLineLength - 1) / kKeyTextLineLength;
    // Reserved up front: a growing buffer would leave unwiped copies behind.
    QByteArray text;
    text.reserve(begin.size() + body.size() + lines + end.size());
    text.append(begin);
    for (qsizetype at = 0; at < body.size(); at += kKeyTextLineLength) {
        text.append(body.constData() + at, std::min(kKeyTextLineLength, body.size() - at));
        text.append('\n');
    }
    text.append(end);
    QString result = QString::fromLatin1(text);
    wipeSecretBytes(body);
    wipeSecretBytes(text);
    return result;
}

QString e2eeKeyFingerprint(const unsigned char* bytes, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    // digestSize limits the hexadecimal text to the 32 bytes written, as the buffer is larger.
    if (EVP_Digest(bytes, size, digest, &digestSize, EVP_sha256(), nullptr) != 1)
        throw X25519Error(QStringLiteral("Calcul de l'empreinte de la cle impossible"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(digestSize)).toHex());
}

void wipeSecretText(QString& text)
{
    // A QChar takes two bytes, so 100 characters mean 200 bytes to overwrite.
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace korvane
