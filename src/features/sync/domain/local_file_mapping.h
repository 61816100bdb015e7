#pragma once

#include <QString>

namespace korvane {

// The file of the sync folder that mirrors an item.
struct LocalFileMapping {
    QString localPath;

    bool operator==(const LocalFileMapping&) const = default;
};

} // namespace korvane
