/*
 * Turns the service's JSON answer into a session DTO, raising no error itself when neither key
 * yields an id.
 */
#include "features/upload/data/upload_session_dto.h"

#include "core/common/json_reader.h"

namespace korvane {

UploadSessionDto UploadSessionDto::fromJson(const QJsonObject& json)
{
    std::optional<QString> id = json::optString(json, u"sessionId");
    if (!id)
        id = json::optString(json, u"id");
    return UploadSessionDto { id.value_or(QString()) };
}

} // namespace korvane
