/*
 * Reads the service's answer to one slice into a result that says whether the upload is complete.
 */
#include "features/upload/data/chunk_upload_result.h"

#include "core/common/json_reader.h"

namespace korvane {

ChunkUploadResult ChunkUploadResult::fromJson(int status, const QJsonObject& json, qint64 lastByte)
{
    ChunkUploadResult result;
    result.completed = status == 201;
    // lastByte is inclusive: a slice ending at byte 1023 means 1,024 bytes received.
    result.bytesReceived = json::optTruncatedInt64(json, u"bytesReceived").value_or(lastByte + 1);
    if (const std::optional<QJsonObject> item = json::optObject(json, u"item"))
        result.itemId = json::optString(*item, u"id");
    else
        result.itemId = json::optString(json, u"itemId");
    return result;
}

} // namespace korvane
