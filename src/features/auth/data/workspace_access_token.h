#pragma once

#include <QJsonObject>
#include <QString>

namespace korvane {

// The access token an app-token exchange answers with.
struct WorkspaceAccessToken {
    QString accessToken;
    qint64 expiresIn = 0; // whole seconds; 0 when absent or unusable

    // Throws json::JsonFormatError when the answer is malformed.
    static WorkspaceAccessToken fromJson(const QJsonObject& json);
};

} // namespace korvane
