#pragma once

#include <QString>

namespace korvane {

enum class KeyAlgorithm {
    x25519,
    rsa2048,
    unknown,
};

// The service's algorithm text, in any letter case: "X25519" is x25519, "RSA-2048" and
// "RSA" are rsa2048, anything else is unknown.
KeyAlgorithm keyAlgorithmFromWire(const QString& wire);

// The value's own name: "x25519", "rsa2048" or "unknown".
QString keyAlgorithmName(KeyAlgorithm algorithm);

} // namespace korvane
