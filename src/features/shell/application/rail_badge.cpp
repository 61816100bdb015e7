/*
 * Turns a count into badge text: 0 gives nullopt, 99 gives "99", 100 gives "99+".
 */
#include "features/shell/application/rail_badge.h"

namespace korvane {

std::optional<QString> railBadgeText(int count)
{
    if (count < 1)
        return std::nullopt;
    if (count < 100)
        return QString::number(count);
    return QStringLiteral("99+");
}

} // namespace korvane
