#include "features/pinning/application/folder_hydrator.h"

#include "data_engine/app_database.h"
#include "data_engine/download_enqueuer.h"
#include "data_engine/hydration_state_store.h"

#include <QQueue>
#include <QSet>

namespace korvane {

namespace {

// Every row under the folder, trashed ones too: the cached tree as it stands.
std::vector<DriveItemRow> folderRowsOn(DbConnection& db, const QString& driveId, const QString& parentId)
{
    return db.select<DriveItemsTable>(
        { QStringLiteral("\"drive_id\" = ? AND \"parent_id\" = ?"), { driveId, parentId } },
        QStringLiteral("rowid ASC"));
}

} // namespace

FolderHydrator::FolderHydrator(AppDatabase& database, DownloadEnqueuer& enqueuer)
    : m_database(database)
    , m_enqueuer(enqueuer)
{
}

FolderHydrator::~FolderHydrator() = default;

QCoro::Task<int> FolderHydrator::hydrateFolder(QString driveId, QString folderId)
{
    const QString key = driveId + QLatin1Char('\n') + folderId;
    std::shared_ptr<SingleFlight<int>> flight = m_walks.value(key);
    const bool joining = flight && flight->running();
    if (!joining) {
        flight = std::make_shared<SingleFlight<int>>();
        m_walks.insert(key, flight);
    }
    FolderHydrator* self = this;
    std::function<QCoro::Task<int>()> start = [self, driveId, folderId] { return self->walk(driveId, folderId); };
    std::exception_ptr error;
    int queued = 0;
    try {
        queued = co_await flight->run(std::move(start));
    } catch (...) {
        error = std::current_exception();
    }
    if (!joining && m_walks.value(key) == flight)
        m_walks.remove(key);
    if (error)
        std::rethrow_exception(error);
    co_return queued;
}

QCoro::Task<int> FolderHydrator::walk(QString driveId, QString folderId)
{
    HydrationStateStore hydration(m_database);
    QQueue<QString> folders;
    folders.enqueue(folderId);
    QSet<QString> visited;
    int queued = 0;
    while (!folders.isEmpty()) {
        const QString current = folders.dequeue();
        if (visited.contains(current))
            continue;
        visited.insert(current);
        std::function<std::vector<DriveItemRow>(DbConnection&)> read
            = [driveId, current](DbConnection& db) { return folderRowsOn(db, driveId, current); };
        const std::vector<DriveItemRow> rows = co_await m_database.run<std::vector<DriveItemRow>>(std::move(read));
        for (const DriveItemRow& row : rows) {
            if (row.kind == QLatin1String("folder")) {
                folders.enqueue(row.id);
                continue;
            }
            const bool marked = co_await hydration.beginHydration(row.id);
            if (!marked)
                continue;
            DownloadRequest request {
                .driveId = driveId, .itemId = row.id, .fileName = row.name, .totalBytes = row.sizeBytes
            };
            const QString taskId = co_await m_enqueuer.enqueue(std::move(request));
            Q_UNUSED(taskId);
            ++queued;
        }
    }
    co_return queued;
}

} // namespace korvane
