#include "features/files/domain/permission_rules.h"

namespace korvane {

int permissionRank(const std::optional<SharePermission>& permission)
{
    if (!permission)
        return 0;
    switch (*permission) {
    case SharePermission::view:
        return 1;
    case SharePermission::comment:
        return 2;
    case SharePermission::edit:
        return 3;
    case SharePermission::manage:
        return 4;
    }
    return 0;
}

bool permissionSatisfies(const std::optional<SharePermission>& held, const std::optional<SharePermission>& required)
{
    if (!required)
        return true;
    return held && permissionRank(held) >= permissionRank(required);
}

} // namespace korvane
