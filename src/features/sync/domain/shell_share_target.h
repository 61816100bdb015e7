#pragma once

#include <QString>

namespace korvane {

// The drive item behind a path of the sync folder that Explorer handed over.
struct ShellShareTarget {
    QString driveId;
    QString itemId;
    QString name; // base name of the path as given

    bool operator==(const ShellShareTarget&) const = default;
};

} // namespace korvane
