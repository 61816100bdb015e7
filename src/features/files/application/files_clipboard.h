#pragma once

#include "features/files/application/files_browser_event.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The in-app clipboard of Ctrl+C and Ctrl+V: items copied from one drive, pasted as a
// copy request into a folder. One for the whole application. It remembers the drive the
// items came from: ids of one drive mean nothing to another, so a paste elsewhere is
// refused.
class FilesClipboard {
public:
    struct Paste {
        std::optional<CopyManyRequested> request;
        QString message;
    };

    // The text to show. Nothing selected keeps the earlier content.
    QString copy(const QString& sourceDriveId, const QList<DriveItem>& items);
    // The copy request (none when refused) and the text to show. The content stays, so
    // the same items can be pasted again.
    Paste paste(const QString& targetDriveId, const QString& targetFolderId) const;

    const QList<DriveItem>& items() const { return m_items; }

private:
    QList<DriveItem> m_items;
    QString m_driveId;
};

} // namespace korvane
