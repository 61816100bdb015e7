#pragma once

#include <QJsonObject>
#include <QString>

namespace korvane {

// The answer to the creation of a resumable upload session.
struct UploadSessionDto {
    QString sessionId; // "sessionId", else "id", else the empty text

    static UploadSessionDto fromJson(const QJsonObject& json);
};

} // namespace korvane
