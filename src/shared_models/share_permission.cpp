/*
 * Translates rights between the service's names and the client's four levels. Reading accepts
 * synonyms while writing uses one name per level, so " owner " reads as manage and goes back as
 * "ADMIN". The lenient reader builds on the strict one and only adds the fallback to view.
 */
#include "shared_models/share_permission.h"

namespace korvane {

std::optional<SharePermission> sharePermissionFromServer(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    if (key == u"READ" || key == u"VIEW")
        return SharePermission::view;
    if (key == u"COMMENT")
        return SharePermission::comment;
    if (key == u"WRITE" || key == u"EDIT")
        return SharePermission::edit;
    if (key == u"ADMIN" || key == u"OWNER" || key == u"MANAGE")
        return SharePermission::manage;
    return std::nullopt;
}

SharePermission SharePermissionMapping::fromServer(const std::optional<QString>& value)
{
    if (!value)
        return SharePermission::view;
    return sharePermissionFromServer(*value).value_or(SharePermission::view);
}

QString SharePermissionMapping::toServer(SharePermission permission)
{
    switch (permission) {
    case SharePermission::view:
        return QStringLiteral("READ");
    case SharePermission::comment:
        return QStringLiteral("COMMENT");
    case SharePermission::edit:
        return QStringLiteral("WRITE");
    case SharePermission::manage:
        return QStringLiteral("ADMIN");
    }
    // Reached only by a value outside the enumerators, which is sent as the weakest right.
    return QStringLiteral("READ");
}

} // namespace korvane
