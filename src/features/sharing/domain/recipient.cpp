/*
 * Builds a search result from its JSON object through the shared strict field readers. Absent
 * texts become empty, while the avatar, member count and description stay unset, so a caller can
 * tell that they were not sent.
 */
#include "features/sharing/domain/recipient.h"

#include "features/sharing/domain/sharing_json_fields.h"

namespace korvane {

Recipient Recipient::fromJson(const QJsonObject& object)
{
    Recipient recipient;
    recipient.id = sharing_json::text(object, u"id").value_or(QString());
    recipient.type = SharePrincipalTypeMapping::fromServer(sharing_json::text(object, u"type"));
    recipient.displayName = sharing_json::text(object, u"displayName").value_or(QString());
    recipient.email = sharing_json::text(object, u"email").value_or(QString());
    recipient.username = sharing_json::text(object, u"username").value_or(QString());
    const std::optional<QString> avatar = sharing_json::text(object, u"avatarUrl");
    // A blank avatar address counts as none, so avatarUrl is never an empty text when set.
    if (avatar && !avatar->trimmed().isEmpty())
        recipient.avatarUrl = avatar->trimmed();
    recipient.memberCount = sharing_json::whole(object, u"memberCount");
    recipient.description = sharing_json::text(object, u"description");
    return recipient;
}

} // namespace korvane
