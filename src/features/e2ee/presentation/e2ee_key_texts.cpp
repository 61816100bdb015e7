/*
 * Builds the French display strings of a key from its stored fields; keySubtitle() passes the
 * algorithm's name through algorithmLabel().
 */
#include "features/e2ee/presentation/e2ee_key_texts.h"

#include "features/e2ee/domain/user_public_key.h"

namespace korvane::e2ee_text {

QString algorithmLabel(const QString& name)
{
    // Only the comparison ignores case; an unknown name is returned with its own casing.
    const QString lower = name.toLower();
    if (lower == QLatin1String("x25519"))
        return QStringLiteral("X25519 (ECDH)");
    if (lower == QLatin1String("rsa2048"))
        return QStringLiteral("RSA-2048");
    return name;
}

QString keyTitle(const UserPublicKey& key)
{
    // A missing label and an empty one are treated alike, so a title is never blank for want of a
    // label.
    if (key.label && !key.label->isEmpty())
        return *key.label;
    return key.fingerprint.left(16) + QStringLiteral("…");
}

QString keySubtitle(const UserPublicKey& key)
{
    QString subtitle = algorithmLabel(keyAlgorithmName(key.algorithm)) + QStringLiteral(" • cree le ")
        + key.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (key.isRevoked())
        subtitle += QStringLiteral(" • REVOQUEE");
    return subtitle;
}

} // namespace korvane::e2ee_text
