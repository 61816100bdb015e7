/*
 * Reads an item's public link from JSON and derives from it who can open the item. The current
 * time is passed in, so the answer holds only for that moment and must be asked again as time
 * passes.
 */
#include "features/sharing/domain/public_link.h"

#include "features/sharing/domain/sharing_json_fields.h"

namespace korvane {

bool PublicLink::isActive(const QDateTime& now) const
{
    if (revokedAt)
        return false;
    return !expiresAt || *expiresAt > now;
}

PublicLink PublicLink::fromJson(const QJsonObject& object)
{
    PublicLink link;
    link.token = sharing_json::text(object, u"token").value_or(QString());
    // A blank address becomes an empty text, not an absent one.
    if (const std::optional<QString> url = sharing_json::text(object, u"url"))
        link.url = url->trimmed();
    // "hasPassword" is read only when "requiresPassword" gives no value; an explicit false there
    // wins over a true "hasPassword".
    std::optional<bool> password = sharing_json::flag(object, u"requiresPassword");
    if (!password)
        password = sharing_json::flag(object, u"hasPassword");
    link.requiresPassword = password.value_or(false);
    link.allowWatermark = sharing_json::flag(object, u"allowWatermark").value_or(false);
    link.downloadsCount = sharing_json::whole(object, u"downloadsCount").value_or(0);
    link.allowComment = sharing_json::flag(object, u"allowComment").value_or(false);
    link.requireAuthentication = sharing_json::flag(object, u"requireAuthentication").value_or(false);
    link.disableDownload = sharing_json::flag(object, u"disableDownload").value_or(false);
    link.permission = sharing_json::text(object, u"permission");
    // Stays empty when absent, so that no stated maximum differs from a maximum of 0.
    link.maxDownloads = sharing_json::whole(object, u"maxDownloads");
    link.expiresAt = sharing_json::date(object, u"expiresAt");
    link.revokedAt = sharing_json::date(object, u"revokedAt");
    return link;
}

GeneralAccessMode generalAccessModeOf(const std::optional<PublicLink>& link, const QDateTime& now)
{
    // A missing, revoked or expired link all count as restricted, whatever its password setting.
    if (!link || !link->isActive(now))
        return GeneralAccessMode::restricted;
    return link->requiresPassword ? GeneralAccessMode::passwordLink : GeneralAccessMode::publicLink;
}

} // namespace korvane
