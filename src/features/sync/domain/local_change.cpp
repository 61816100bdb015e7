/*
 * Renders local changes as short text: type, path and a tag for directories.
 */
#include "features/sync/domain/local_change.h"

namespace korvane {

QString localChangeTypeName(LocalChangeType type)
{
    switch (type) {
    case LocalChangeType::created:
        return QStringLiteral("created");
    case LocalChangeType::modified:
        return QStringLiteral("modified");
    case LocalChangeType::removed:
        return QStringLiteral("removed");
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn about an
    // unhandled type.
    return QString();
}

QString LocalChange::toString() const
{
    return QStringLiteral("LocalChange(") + localChangeTypeName(type) + QLatin1Char(' ') + path
        + (isDirectory ? QStringLiteral(" [dir]") : QString()) + QLatin1Char(')');
}

} // namespace korvane
