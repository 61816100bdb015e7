#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// The answer to one slice of a resumable upload.
struct ChunkUploadResult {
    bool completed = false; // the status was 201
    qint64 bytesReceived = 0;
    std::optional<QString> itemId;

    // bytesReceived falls back to lastByte + 1 when the answer has no usable number;
    // itemId is "item"."id" when "item" is an object, else "itemId".
    static ChunkUploadResult fromJson(int status, const QJsonObject& json, qint64 lastByte);
    bool operator==(const ChunkUploadResult&) const = default;
};

} // namespace korvane
