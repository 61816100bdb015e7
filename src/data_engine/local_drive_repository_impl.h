#pragma once

#include "data_engine/local_drive_repository.h"

namespace korvane {

class AppDatabase;
class Clock;
class FilesRepository;

class LocalDriveRepositoryImpl final : public LocalDriveRepository {
public:
    static constexpr int kHydratePageSize = 200;
    static constexpr int kHydrateMaxPages = 50;

    LocalDriveRepositoryImpl(AppDatabase& database, FilesRepository& files, const Clock& clock);

    QCoro::Task<QList<DriveItem>> readFolder(QString driveId, QString folderId) override;
    std::unique_ptr<LiveQuery<QList<DriveItem>>> watchFolder(const QString& driveId, const QString& folderId) override;
    QCoro::Task<std::optional<DriveItem>> cachedItem(QString itemId) override;
    QCoro::Task<std::optional<DriveItem>> cachedRoot(QString driveId) override;
    QCoro::Task<> upsertItem(DriveItem item) override;
    QCoro::Task<> deleteItem(QString itemId) override;
    QCoro::Task<> markDirty(DriveItem item, QString operationType, QJsonObject payload) override;
    QCoro::Task<bool> hasUnsyncedLocalEdits(QString itemId) override;
    QCoro::Task<> recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus) override;
    QCoro::Task<QSet<QString>> refreshUnlessEdited(QList<DriveItem> items) override;
    QCoro::Task<> recordDeleteConflict(QString itemId) override;
    QCoro::Task<> dropLocalEdits(QString itemId) override;
    QCoro::Task<> hydrateFolder(QString driveId, QString folderId) override;

private:
    AppDatabase& m_database;
    FilesRepository& m_files;
    const Clock& m_clock;
};

} // namespace korvane
