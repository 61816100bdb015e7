#pragma once

#include <QString>

namespace korvane {

// One step of the path from a drive's root to the open folder.
struct Breadcrumb {
    QString itemId;
    QString name;

    bool operator==(const Breadcrumb&) const = default;
};

} // namespace korvane
