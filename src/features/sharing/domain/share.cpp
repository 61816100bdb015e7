#include "features/sharing/domain/share.h"

namespace korvane {

bool Share::isActive(const QDateTime& now) const
{
    if (active)
        return *active;
    if (revokedAt)
        return false;
    return !expiresAt || *expiresAt > now;
}

} // namespace korvane
