#pragma once

#include "features/security/domain/active_session.h"
#include "shared_models/failure.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

struct SessionsInitial {
    bool operator==(const SessionsInitial&) const = default;
};
struct SessionsLoading {
    bool operator==(const SessionsLoading&) const = default;
};
struct SessionsLoaded {
    // The marker of `revokingId` while all other sessions are being revoked.
    static inline const QString revokingAll = QStringLiteral("__all__");

    // In display order.
    QList<ActiveSession> sessions;
    // The session being revoked, or revokingAll; none when no revocation runs.
    std::optional<QString> revokingId;

    bool operator==(const SessionsLoaded&) const = default;
};
struct SessionsError {
    Failure failure;
    bool operator==(const SessionsError& other) const { return failure == other.failure; }
};

using SessionsState = std::variant<SessionsInitial, SessionsLoading, SessionsLoaded, SessionsError>;

} // namespace korvane
