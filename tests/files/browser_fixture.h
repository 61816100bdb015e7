#pragma once

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "observed_local_repository.h"
#include "services/network/http_client.h"
#include "support/fake_drive_tree.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <memory>

namespace korvane::test {

// The file browser's state holder over the real parts: the HTTP client and item data
// source against the loopback fake service, a real SQLite file, the local repository
// (observed, for races) and the application-wide history and deletion broadcaster.
struct BrowserFixture {
    QTemporaryDir folder;
    FakeService service;
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FilesRemoteDatasource> remote;
    std::unique_ptr<AppDatabase> database;
    DeletionBroadcaster deletions;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<LocalDriveRepositoryImpl> realLocal;
    std::unique_ptr<ObservedLocalRepository> local;
    NavigationHistoryCubit ownHistory;
    // The history the holder records into: its own, or one shared with an active-drive
    // holder that clears it on a drive change.
    NavigationHistoryCubit& history = ownHistory;
    std::unique_ptr<FilesBrowserBloc> bloc;

    explicit BrowserFixture(NavigationHistoryCubit* sharedHistory = nullptr)
        : history(sharedHistory ? *sharedHistory : ownHistory)
    {
    }

    bool start()
    {
        if (!folder.isValid() || !service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<FilesRemoteDatasource>(*client, clock);
        database = std::make_unique<AppDatabase>(folder.filePath(QStringLiteral("korvane_files.sqlite")));
        files = std::make_unique<FilesRepositoryImpl>(*remote, clock, database.get(), &deletions);
        realLocal = std::make_unique<LocalDriveRepositoryImpl>(*database, *files, clock);
        local = std::make_unique<ObservedLocalRepository>(*realLocal);
        bloc = std::make_unique<FilesBrowserBloc>(*files, *local, history, deletions);
        return true;
    }

    ~BrowserFixture()
    {
        if (bloc)
            bloc->close();
    }

    const FilesBrowserLoaded* loaded() const { return bloc->as<FilesBrowserLoaded>(); }

    // Waits until a folder is open with the given id (and, when given, these names).
    bool waitForFolder(const QString& folderId, const QStringList& names = {}, int timeoutMs = 5000)
    {
        return waitUntil(
            [&] {
                const FilesBrowserLoaded* state = loaded();
                if (!state || state->current.id != folderId)
                    return false;
                if (names.isEmpty())
                    return true;
                QStringList shown;
                for (const DriveItem& item : state->items)
                    shown.append(item.name);
                shown.sort();
                QStringList expected = names;
                expected.sort();
                return shown == expected;
            },
            timeoutMs);
    }
};

inline DriveItem folderItem(
    const QString& driveId, const QString& id, const QString& name, const std::optional<QString>& parentId)
{
    DriveItem item;
    item.id = id;
    item.driveId = driveId;
    item.name = name;
    item.kind = ItemKind::Folder;
    item.parentId = parentId;
    item.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    item.updatedAt = item.createdAt.value();
    return item;
}

inline QStringList crumbNames(const FilesBrowserLoaded& state)
{
    QStringList names;
    for (const Breadcrumb& crumb : state.breadcrumbs)
        names.append(crumb.name);
    return names;
}

} // namespace korvane::test
