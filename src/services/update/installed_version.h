#pragma once

#include <QString>
#include <functional>

namespace korvane {

// The installed application's version ("1.4.2") and build number ("57"), as texts.
struct InstalledVersion {
    QString version;
    QString buildNumber;
};

// Looks the installed version up; may throw when it cannot be read.
using InstalledVersionLookup = std::function<InstalledVersion()>;

} // namespace korvane
