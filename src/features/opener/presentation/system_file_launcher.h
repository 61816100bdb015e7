#pragma once

#include "features/opener/application/open_result.h"

#include <QString>

namespace korvane {

// Hands a local file to the system's default application for its type.
class SystemFileLauncher {
public:
    static OpenResult open(const QString& path);
};

} // namespace korvane
