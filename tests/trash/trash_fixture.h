/*
 * Builds a trash holder with its repositories over a loopback TLS service and a database in a
 * temporary folder, and collects the deletion events published meanwhile. The constructor wires
 * everything but cannot report a failure, so a test checks started first. It then fills the fake
 * trash or the local cache, acts on a holder, and waits with settled() before reading items,
 * events or request counts. All the parts share one manual clock and one broadcaster.
 */
#pragma once

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/trash/application/trash_cubit.h"
#include "features/trash/application/trash_restore_service.h"
#include "features/trash/data/trash_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_trash.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace korvane::test {

// The trash over the real HTTP client, the loopback fake and a real SQLite file, with
// every deletion event recorded.
struct TrashFixture {
    TrashFixture()
    {
        // The service starts before its base URL is read below. A failed start or an unusable
        // folder only leaves started false, and construction carries on.
        started = service.start() && folder.isValid();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        // The service is created in TLS mode, so the client needs the matching configuration to
        // connect to it.
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        database = std::make_unique<AppDatabase>(folder.filePath(QStringLiteral("trash.sqlite")));
        filesRemote = std::make_unique<FilesRemoteDatasource>(*client, clock);
        files = std::make_unique<FilesRepositoryImpl>(*filesRemote, clock, database.get());
        local = std::make_unique<LocalDriveRepositoryImpl>(*database, *files, clock);
        remote = std::make_unique<TrashRemoteDatasource>(*client, clock);
        restorer = std::make_unique<TrashRestoreService>(*remote, *local, deletions);
        cubit = std::make_unique<TrashCubit>(*remote, deletions, *local, *restorer);
        // The broadcaster is both sender and context, so the connection ends with it. Events from
        // any holder sharing this broadcaster are recorded, not only those of the fixture's own
        // cubit.
        QObject::connect(&deletions, &DeletionBroadcaster::events, &deletions,
            [this](const DeletionEvent& event) { events.append(event); });
    }

    // The items as the local cache holds them once they went to the trash.
    void cacheAsTrashed(const QString& driveId, const QStringList& ids)
    {
        // The row is inserted first and flagged as trashed in a second step, each finished before
        // the next begins. For drive "d1" the parent becomes "root-d1", and the name is simply the
        // id.
        for (const QString& id : ids) {
            DriveItem item;
            item.id = id;
            item.driveId = driveId;
            item.name = id;
            item.parentId = QStringLiteral("root-") + driveId;
            item.updatedAt = clock.nowUtc();
            item.createdAt = clock.nowUtc();
            runTask(local->upsertItem(item));
            runTask(database->markTrashed(id, true));
        }
    }
    std::optional<DriveItemRow> row(const QString& id) { return runTask(database->findItem(id)); }
    int listRequests() const { return int(service.requestsTo("GET", "/api/v1/drives/:d/trash").size()); }
    int batchRequests() const { return int(service.requestsTo("POST", "/api/v1/drives/:d/trash:restoreBatch").size()); }
    // Waits for the holder to settle after its own work and the events it published.
    bool settled(int eventCount)
    {
        // The event count is a running total since the fixture was built and must match exactly:
        // expecting 2 when 3 have arrived never succeeds. An error state also counts as settled,
        // so the caller still has to check which state was reached.
        return waitUntil([&] {
            const auto* loaded = cubit->as<TrashLoaded>();
            return events.size() == eventCount && ((loaded && !loaded->busy) || cubit->is<TrashError>());
        });
    }
    QStringList listedIds() const
    {
        // Any state other than loaded gives an empty list, so an empty result alone does not prove
        // that the trash is empty.
        QStringList ids;
        if (const auto* loaded = cubit->as<TrashLoaded>()) {
            for (const DriveItem& item : loaded->items)
                ids << item.id;
        }
        return ids;
    }

    // Declared before the trash, which takes it at construction, and before the client, which is
    // destroyed ahead of it.
    FakeService service { FakeService::Tls };
    FakeTrash trash { service };
    QTemporaryDir folder;
    bool started = false;
    // Starts at a fixed instant, so the timestamps given to cached items do not depend on when the
    // test runs.
    ManualClock clock { QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC) };
    DeletionBroadcaster deletions;
    QList<DeletionEvent> events;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<FilesRemoteDatasource> filesRemote;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<LocalDriveRepositoryImpl> local;
    std::unique_ptr<TrashRemoteDatasource> remote;
    std::unique_ptr<TrashRestoreService> restorer;
    std::unique_ptr<TrashCubit> cubit;
};

// Numbers start at 1 without padding: prefix "t" and count 3 give t1, t2, t3. A count of 0 gives
// an empty list.
inline QStringList numberedIds(const QString& prefix, int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << prefix + QString::number(i);
    return ids;
}

} // namespace korvane::test
