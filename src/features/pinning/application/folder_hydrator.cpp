/*
 * Queues the downloads of the files below a folder by walking rows of the local tree store.
 * hydrateFolder wraps the walk in a SingleFlight kept in m_walks, so calls for the same folder
 * meet on one walk; walk itself marks a file in the hydration store before handing it to the
 * enqueuer.
 */
#include "features/pinning/application/folder_hydrator.h"

#include "data_engine/download_enqueuer.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"

#include <QQueue>
#include <QSet>
#include <exception>
#include <functional>
#include <vector>

namespace korvane {

FolderHydrator::FolderHydrator(DriveTreeStore& tree, HydrationStateStore& hydration, DownloadEnqueuer& enqueuer)
    : m_tree(tree)
    , m_hydration(hydration)
    , m_enqueuer(enqueuer)
{
}

FolderHydrator::~FolderHydrator() = default;

QCoro::Task<int> FolderHydrator::hydrateFolder(QString driveId, QString folderId)
{
    // The line break keeps the two ids apart: drive "a" with folder "bc" and drive "ab" with
    // folder "c" get different keys.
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
        // The error is held back so that the entry in m_walks is removed after a failed walk too.
        error = std::current_exception();
    }
    // Just the call that made the flight removes it, and just while the entry is still that
    // flight: a later call may have put its own there.
    if (!joining && m_walks.value(key) == flight)
        m_walks.remove(key);
    if (error)
        std::rethrow_exception(error);
    co_return queued;
}

QCoro::Task<int> FolderHydrator::walk(QString driveId, QString folderId)
{
    QQueue<QString> folders;
    folders.enqueue(folderId);
    QSet<QString> visited;
    int queued = 0;
    while (!folders.isEmpty()) {
        const QString current = folders.dequeue();
        // A folder listed twice, or one that contains itself through a loop, would otherwise be
        // walked again, possibly without end.
        if (visited.contains(current))
            continue;
        visited.insert(current);
        const std::vector<DriveItemRow> rows = co_await m_tree.folderRows(driveId, current);
        for (const DriveItemRow& row : rows) {
            if (row.kind == QLatin1String("folder")) {
                folders.enqueue(row.id);
                continue;
            }
            // A file the store refuses to mark is neither queued nor counted: with three files and
            // one refused, the walk returns 2.
            const bool marked = co_await m_hydration.beginHydration(row.id);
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
