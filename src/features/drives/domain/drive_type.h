#pragma once

#include <QString>

namespace korvane {

enum class DriveType {
    personal,
    organization,
    unknown,
};

// "PERSONAL" and "ORGANIZATION", compared exactly; any other text is unknown.
DriveType driveTypeFromWire(const QString& wire);

} // namespace korvane
