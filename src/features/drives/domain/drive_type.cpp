/*
 * Maps wire text to a drive type by case-sensitive comparison, so "personal" gives unknown.
 */
#include "features/drives/domain/drive_type.h"

namespace korvane {

DriveType driveTypeFromWire(const QString& wire)
{
    if (wire == u"PERSONAL")
        return DriveType::personal;
    if (wire == u"ORGANIZATION")
        return DriveType::organization;
    return DriveType::unknown;
}

} // namespace korvane
