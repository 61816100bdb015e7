#pragma once

#include "features/e2ee/domain/key_algorithm.h"

#include <QDateTime>
#include <QString>
#include <optional>

class QJsonObject;

namespace korvane {

class Clock;

// A public key registered for the user, as the service reports it. The key text itself
// is not kept.
struct UserPublicKey {
    // Empty when the service gave none: such a key cannot be addressed, so not revoked.
    QString fingerprint;
    KeyAlgorithm algorithm = KeyAlgorithm::unknown;
    QDateTime createdAt;
    std::optional<QDateTime> revokedAt;
    std::optional<QString> label;

    bool isRevoked() const { return revokedAt.has_value(); }

    // "fingerprint", else "keyFingerprint", else empty; "algorithm" as read by
    // keyAlgorithmFromWire (unknown when absent or not a text); "createdAt", now on the
    // clock when absent or unreadable; "revokedAt" when it is a text that parses;
    // "label". A fingerprint or label of another kind than text (or null) is a
    // malformed answer: json::JsonFormatError.
    static UserPublicKey fromJson(const QJsonObject& json, const Clock& clock);

    bool operator==(const UserPublicKey&) const = default;
};

} // namespace korvane
