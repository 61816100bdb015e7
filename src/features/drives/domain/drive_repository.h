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
    virtual void clearLastDriveId() = 0;
};

} // namespace korvane
