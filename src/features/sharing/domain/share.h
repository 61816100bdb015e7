#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// A share of an item with one recipient, as far as revoking it needs.
struct Share {
    QString id;
    std::optional<bool> active; // the service's explicit flag, when it sent one
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> revokedAt;

    // The explicit flag when sent; else not revoked and not expired at `now`.
    bool isActive(const QDateTime& now) const;

    bool operator==(const Share&) const = default;
};

} // namespace korvane
