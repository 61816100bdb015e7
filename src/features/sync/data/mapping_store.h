#pragma once

#include "features/sync/data/sync_folder_identity.h"
#include "features/sync/domain/path_item_map.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace korvane {

// Which local path mirrors which item of one drive, in "sync_mappings_<driveId>.json"
// of the application-support folder. Saves are debounced and written whole through
// "<name>.tmp", so a reader (the share resolver, the Explorer status file) sees either
// the old or the new file. A drive id that cannot be a file name disables the store:
// it loads nothing and writes nothing. After "mappings" the file names the sync folder
// the entries were mirrored into ("syncFolder": SyncFolderIdentity); the other
// readers of the file read only "driveId" and "mappings".
class MappingStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultSaveDelay { 1000 };
    static inline const QString filePrefix = QStringLiteral("sync_mappings_");
    static inline const QString fileSuffix = QStringLiteral(".json");

    MappingStore(QString directory, QString driveId, std::chrono::milliseconds saveDelay = defaultSaveDelay,
        QObject* parent = nullptr);
    ~MappingStore() override;

    QString filePath() const;
    // In file order; empty on any problem, including a file of another drive. Reads the
    // sync folder's identity too (folderIdentity()); a file written before it was kept
    // has none.
    PathItemMap load();
    const std::optional<SyncFolderIdentity>& folderIdentity() const { return m_folder; }
    // Written with the next save.
    void setFolderIdentity(std::optional<SyncFolderIdentity> folder) { m_folder = folder; }
    // Copies the entries now and writes them once no request came for the save delay.
    void scheduleSave(const PathItemMap& entries);
    void flush();
    // Writes what is pending; the store does nothing afterwards.
    void dispose();

private:
    void write();

    QString m_directory;
    QString m_driveId;
    bool m_usable = false;
    QTimer m_saveTimer;
    std::optional<PathItemMap> m_pending;
    std::optional<SyncFolderIdentity> m_folder;
    bool m_disposed = false;
};

} // namespace korvane
