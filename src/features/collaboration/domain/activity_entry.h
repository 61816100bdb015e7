#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

// One entry of the user's activity feed or of an item's history.
struct ActivityEntry {
    QString id;
    // The service's order of the entry.
    qint64 sequenceNumber = 0;
    // "FILE_UPLOADED", "SHARE_GRANTED", ...; any text.
    QString type;
    QString summary;
    QDateTime createdAt;
    bool readByCurrentUser = false;

    bool operator==(const ActivityEntry&) const = default;
};

} // namespace korvane
