#pragma once

#include "features/drives/domain/drive.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The user's drives and the drive remembered across launches.
class DriveRepository {
public:
    virtual ~DriveRepository() = default;

    virtual QCoro::Task<Drive> getMyDrive() = 0;
    virtual QCoro::Task<Drive> getDrive(QString id) = 0;
    virtual QCoro::Task<QList<Drive>> listMyDrives() = 0;

    // Nothing when no drive is remembered (an empty id counts as none).
    virtual std::optional<QString> readLastDriveId() const = 0;
    virtual void writeLastDriveId(const QString& id) = 0;
    // Removes the remembered drive and its copy.
    virtual void clearLastDriveId() = 0;

    // A copy of the remembered drive as last read, for a start without the service: the
    // cached tree and the mirror go on in the drive the user left. Nothing unless the
    // copy is of the drive remembered now.
    virtual void keepDriveCopy(const Drive& drive) = 0;
    virtual std::optional<Drive> rememberedDriveCopy() const = 0;
};

} // namespace korvane
