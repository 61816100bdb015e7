#pragma once

#include "features/sync/domain/local_file_mapping.h"
#include "features/sync/domain/local_sync_status.h"
#include "features/sync/domain/unmaterializable_reason.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace korvane {

// The local mirror of the active drive in the signed-in account's sync folder.
class LocalSyncEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocalSyncEngine() override;

    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // Completes when the pull it starts has ended; does nothing unless running.
    virtual QCoro::Task<> rescanAll() = 0;
    // The first mapped path of the item that is an existing regular file.
    virtual std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const = 0;
    // Copies, item id to file name and item id to reason.
    virtual QHash<QString, QString> refusedDeletions() const = 0;
    virtual QHash<QString, UnmaterializableReason> unmaterializableItems() const = 0;

Q_SIGNALS:
    void statusChanged(korvane::LocalSyncStatus status);
};

} // namespace korvane
