#pragma once

#include <QJsonObject>
#include <QString>

namespace korvane {

// The service's answer to a workspace switch: a new access token scoped to the chosen
// workspace. Holds a secret: never log it.
struct SwitchedWorkspaceToken {
    // Empty when the answer has no "access_token".
    QString accessToken;
    // Whole seconds from "expires_in"; 0 when absent.
    qint64 expiresIn = 0;

    // Lenient: members of another kind count as absent.
    static SwitchedWorkspaceToken fromJson(const QJsonObject& json);

    bool operator==(const SwitchedWorkspaceToken&) const = default;
};

} // namespace korvane
