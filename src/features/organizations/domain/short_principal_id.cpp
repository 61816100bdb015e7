/*
 * Shortens ids for display; from 13 characters on, 8 + 1 + 4 never exceeds the original length.
 */
#include "features/organizations/domain/short_principal_id.h"

namespace korvane {

QString shortPrincipalId(const QString& id)
{
    if (id.size() < 13)
        return id;
    return id.left(8) + QStringLiteral("…") + id.right(4);
}

} // namespace korvane
