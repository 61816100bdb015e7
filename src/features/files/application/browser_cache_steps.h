#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class LocalDriveRepository;

// The browser's steps on the local database that never fail its actions: the listing
// follows the database, so a step that fails is logged and a later change of the folder
// shows what it missed. Free coroutines over the application-wide repository, so the
// holder that started one may go away while it waits.
namespace browser_cache {

// The cached children of a folder; none when they cannot be read.
QCoro::Task<QList<DriveItem>> childrenOf(LocalDriveRepository& local, QString driveId, QString folderId);
// The cached root of a drive; none when it cannot be read.
QCoro::Task<std::optional<DriveItem>> rootOf(LocalDriveRepository& local, QString driveId);
QCoro::Task<> storeQuietly(LocalDriveRepository& local, DriveItem item);
QCoro::Task<> refreshQuietly(LocalDriveRepository& local, QString driveId, QString folderId);
// The first failure stops: the next refresh of the folder reconciles the rest.
QCoro::Task<> forgetQuietly(LocalDriveRepository& local, QStringList itemIds);
// Items the service moved learn their new parent at once, so the listing, which follows
// the database, does not show them again at the next refresh of the folder they left.
QCoro::Task<> reparentQuietly(LocalDriveRepository& local, QList<DriveItem> items, QString parentId);

} // namespace browser_cache

} // namespace korvane
