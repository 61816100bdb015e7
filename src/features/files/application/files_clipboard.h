#pragma once

#include "features/files/application/files_browser_event.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The in-app clipboard of Ctrl+C and Ctrl+V: items copied, pasted as a copy request into
// the open folder. One for the whole application; the copy request goes to the open
// folder's drive, and the service answers for items it does not find there.
class FilesClipboard {
public:
    struct Paste {
        std::optional<CopyManyRequested> request;
        QString message;
    };

    // The text to show. Nothing selected keeps the earlier content.
    QString copy(const QList<DriveItem>& items);
    // The copy request (none while the clipboard is empty) and the text to show. The
    // content stays, so the same items can be pasted again.
    Paste paste(const QString& targetFolderId) const;

    const QList<DriveItem>& items() const { return m_items; }

private:
    QList<DriveItem> m_items;
};

} // namespace korvane
