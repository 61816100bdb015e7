#pragma once

#include "data_engine/local_drive_repository.h"

#include <QHash>
#include <QStringList>

namespace korvane {

class AppDatabase;
class Clock;
class FilesRepository;

class LocalDriveRepositoryImpl final : public LocalDriveRepository {
public:
    static constexpr int kHydratePageSize = 200;
    static constexpr int kHydrateMaxPages = 50;
    // Items gone from a listing that still have a copy on this device are looked up one
    // by one: at most this many per refresh, the rest at the next one.
    static constexpr int kHydrateMaxLookups = 20;

    LocalDriveRepositoryImpl(AppDatabase& database, FilesRepository& files, const Clock& clock);

    QCoro::Task<QList<DriveItem>> readFolder(QString driveId, QString folderId) override;
    std::unique_ptr<LiveQuery<QList<DriveItem>>> watchFolder(const QString& driveId, const QString& folderId) override;
    QCoro::Task<std::optional<DriveItem>> cachedItem(QString itemId) override;
    QCoro::Task<std::optional<DriveItem>> cachedRoot(QString driveId) override;
    QCoro::Task<> upsertItem(DriveItem item) override;
    QCoro::Task<> deleteItem(QString itemId) override;
    QCoro::Task<> markDirty(DriveItem item, QString operationType, QJsonObject payload) override;
    QCoro::Task<bool> hasUnsyncedLocalEdits(QString itemId) override;
    QCoro::Task<bool> hasContentUpdateUnderWay(QString itemId) override;
    QCoro::Task<> recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus) override;
    QCoro::Task<QSet<QString>> refreshUnlessEdited(QList<DriveItem> items) override;
    QCoro::Task<> recordDeleteConflict(QString itemId) override;
    QCoro::Task<> dropLocalEdits(QString itemId) override;
    QCoro::Task<> hydrateFolder(QString driveId, QString folderId) override;

private:
    QCoro::Task<> dropStaleChildren(QString driveId, QString folderId, QStringList stale);

    AppDatabase& m_database;
    FilesRepository& m_files;
    const Clock& m_clock;
    quint64 m_lastRefresh = 0;
    // folder ("drive/folder") -> the newest refresh started on it, until it ends
    QHash<QString, quint64> m_newestRefreshOf;
};

} // namespace korvane
