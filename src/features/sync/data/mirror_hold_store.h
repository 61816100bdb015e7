#pragma once

#include "features/sync/domain/local_change.h"
#include "features/sync/domain/mirror_pause.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// What holds a drive's mirror back until the user answers: a sync folder that went
// missing or was emptied, and the local deletions waiting for a yes. Kept in one small
// file per drive beside the mapping files, so that a restart keeps the mirror held.
class MirrorHoldStore {
public:
    static inline const QString filePrefix = QStringLiteral("sync_hold_");
    static inline const QString fileSuffix = QStringLiteral(".json");

    struct Record {
        std::optional<SyncFolderTrouble> folderTrouble;
        QList<LocalChange> heldDeletions;

        bool isEmpty() const { return !folderTrouble && heldDeletions.isEmpty(); }
        bool operator==(const Record&) const = default;
    };

    explicit MirrorHoldStore(QString directory);

    // Nothing held when the file is absent or unreadable.
    Record load(const QString& driveId) const;
    // An empty record removes the file. False when it could not be written.
    bool save(const QString& driveId, const Record& record) const;

private:
    // None for a drive id that cannot be part of a file name.
    std::optional<QString> filePath(const QString& driveId) const;

    QString m_directory;
};

} // namespace korvane
