#pragma once

#include <QList>
#include <QString>

namespace korvane {

struct DriveItem;

// Names of the selection archives saved under the documents folder. Item names come
// from the service and from other users: each name becomes one harmless file-name
// segment before it reaches the disk.
class SelectionArchiveNames {
public:
    static inline const QString kFallback = QStringLiteral("archive");
    static constexpr int kMaxLength = 120;
    // Of the 255 bytes of a file name, what " (9999).zip" leaves.
    static constexpr int kMaxBytes = 240;
    // What a file name may hold, before its extension is taken off.
    static constexpr int kMaxNameBytes = 255;

    // One item: its name without the extension; more: "selection-" and the seconds
    // since 1970 (UTC). Always a safe segment.
    static QString archiveName(const QList<DriveItem>& items, qint64 epochSeconds);

    // The text as one file-name segment by the rule of every name written here
    // (localFileName), without leading dots; never empty.
    static QString safeSegment(const QString& text);

    // "<name>.zip", then "<name> (1).zip", "<name> (2).zip", ...
    static QString fileName(const QString& archiveName, int counter);
};

} // namespace korvane
