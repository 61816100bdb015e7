#include "shared_models/share_permission.h"

namespace korvane {

SharePermission SharePermissionMapping::fromServer(const std::optional<QString>& value)
{
    const QString wire = value ? value->trimmed().toUpper() : QString();
    if (wire == u"COMMENT")
        return SharePermission::comment;
    if (wire == u"WRITE" || wire == u"EDIT")
        return SharePermission::edit;
    if (wire == u"ADMIN" || wire == u"OWNER" || wire == u"MANAGE")
        return SharePermission::manage;
    return SharePermission::view;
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
    return QStringLiteral("READ");
}

} // namespace korvane
