#pragma once

#include "features/drives/domain/drive_repository.h"

namespace korvane {

class DriveRemoteDatasource;
class Preferences;

// Drives from the service; the remembered drive in the plain preference
// "korvane.last_drive_id", and its copy as the service last sent it in
// "korvane.last_drive_copy" (a drive's JSON).
class DriveRepositoryImpl final : public DriveRepository {
public:
    static const QString kLastDriveIdKey;
    static const QString kLastDriveCopyKey;

    DriveRepositoryImpl(DriveRemoteDatasource& remote, Preferences& preferences);

    QCoro::Task<Drive> getMyDrive() override;
    QCoro::Task<Drive> getDrive(QString id) override;
    QCoro::Task<QList<Drive>> listMyDrives() override;

    std::optional<QString> readLastDriveId() const override;
    void writeLastDriveId(const QString& id) override;
    void clearLastDriveId() override;
    void keepDriveCopy(const Drive& drive) override;
    std::optional<Drive> rememberedDriveCopy() const override;

private:
    DriveRemoteDatasource& m_remote;
    Preferences& m_preferences;
};

} // namespace korvane
