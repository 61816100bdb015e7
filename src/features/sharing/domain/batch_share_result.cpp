/*
 * Reads one failed recipient of a batch share from JSON, with defaults for absent fields so that
 * the failure is still reported.
 */
#include "features/sharing/domain/batch_share_result.h"

#include "features/sharing/domain/sharing_json_fields.h"

namespace korvane {

BatchShareFailure BatchShareFailure::fromJson(const QJsonObject& object)
{
    BatchShareFailure failure;
    failure.recipientType = SharePrincipalTypeMapping::fromServer(sharing_json::text(object, u"recipientType"));
    failure.recipientId = sharing_json::text(object, u"recipientId").value_or(QString());
    // Same text as the member's default, so callers can test one value for "no code".
    failure.errorCode = sharing_json::text(object, u"errorCode").value_or(QStringLiteral("UNKNOWN"));
    failure.message = sharing_json::text(object, u"message").value_or(QString());
    return failure;
}

} // namespace korvane
