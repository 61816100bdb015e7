/*
 * Reads the service's algorithm text into an enum and names the enum's values. The two are not
 * inverses: "RSA" reads as rsa2048, but the name "rsa2048" would read back as unknown.
 */
#include "features/e2ee/domain/key_algorithm.h"

namespace korvane {

KeyAlgorithm keyAlgorithmFromWire(const QString& wire)
{
    const QString upper = wire.toUpper();
    if (upper == QLatin1String("X25519"))
        return KeyAlgorithm::x25519;
    if (upper == QLatin1String("RSA-2048") || upper == QLatin1String("RSA"))
        return KeyAlgorithm::rsa2048;
    return KeyAlgorithm::unknown;
}

QString keyAlgorithmName(KeyAlgorithm algorithm)
{
    switch (algorithm) {
    case KeyAlgorithm::x25519:
        return QStringLiteral("x25519");
    case KeyAlgorithm::rsa2048:
        return QStringLiteral("rsa2048");
    case KeyAlgorithm::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace korvane
