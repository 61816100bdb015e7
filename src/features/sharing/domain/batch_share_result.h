#pragma once

#include "features/sharing/domain/share.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvane {

// One recipient for which a batch share failed.
struct BatchShareFailure {
    SharePrincipalType recipientType = SharePrincipalType::unknown;
    QString recipientId;
    QString errorCode = QStringLiteral("UNKNOWN");
    QString message;

    static BatchShareFailure fromJson(const QJsonObject& object);

    bool operator==(const BatchShareFailure&) const = default;
};

struct BatchShareResult {
    QList<Share> succeeded;
    QList<BatchShareFailure> failed;

    bool operator==(const BatchShareResult&) const = default;
};

// One recipient of a batch share. The whole batch gets one permission: the preset is
// not sent.
struct BatchShareRecipient {
    QString principalId;
    SharePrincipalType principalType = SharePrincipalType::unknown;
    QString name;
    std::optional<SharePreset> preset;

    bool operator==(const BatchShareRecipient&) const = default;
};

} // namespace korvane
