#pragma once

#include <QString>

namespace korvane {

// The item a permalink leads to.
struct PermalinkTarget {
    QString driveId;
    QString itemId;

    bool operator==(const PermalinkTarget&) const = default;
};

} // namespace korvane
