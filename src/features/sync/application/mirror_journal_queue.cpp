#include "features/sync/application/mirror_journal_queue.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/domain/sync_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>

namespace korvane {

MirrorJournalQueue::MirrorJournalQueue(LocalMirrorJournalStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

MirrorJournalQueue::~MirrorJournalQueue() = default;

void MirrorJournalQueue::upsert(
    const QString& driveId, const QString& path, const QString& itemId, std::optional<QString> contentHash, bool folder)
{
    enqueue({ Kind::upsert, driveId, path, {}, itemId, std::move(contentHash), folder });
}

void MirrorJournalQueue::forget(const QString& driveId, const QString& path)
{
    enqueue({ Kind::forget, driveId, path, {}, {}, std::nullopt, false });
}

void MirrorJournalQueue::rekey(const QString& driveId, const QString& oldPath, const QString& newPath)
{
    enqueue({ Kind::rekey, driveId, oldPath, newPath, {}, std::nullopt, false });
}

void MirrorJournalQueue::removePath(const QString& driveId, const QString& path)
{
    enqueue({ Kind::removePath, driveId, path, {}, {}, std::nullopt, false });
}

void MirrorJournalQueue::enqueue(Step step)
{
    m_steps.push_back(std::move(step));
    if (m_running)
        return;
    m_running = true;
    fireAndForget(drain(QPointer<MirrorJournalQueue>(this)), QStringLiteral("journal du miroir"));
}

QCoro::Task<> MirrorJournalQueue::drain(QPointer<MirrorJournalQueue> queue)
{
    while (queue && !queue->m_steps.empty()) {
        Step step = std::move(queue->m_steps.front());
        queue->m_steps.pop_front();
        LocalMirrorJournalStore& store = queue->m_store;
        co_await run(store, std::move(step));
    }
    if (!queue)
        co_return;
    queue->m_running = false;
    Q_EMIT queue->drained();
}

QCoro::Task<> MirrorJournalQueue::run(LocalMirrorJournalStore& store, Step step)
{
    try {
        switch (step.kind) {
        case Kind::upsert: {
            const QFileInfo info(step.path);
            if (!info.exists())
                co_return;
            const bool folder = step.folder || info.isDir();
            const qint64 mtimeMs = info.lastModified().toMSecsSinceEpoch();
            const QString type = folder ? QStringLiteral("folder") : QStringLiteral("file");
            const qint64 size = folder ? 0 : info.size();
            const QString hash = step.contentHash.value_or(QString());
            co_await store.record(step.driveId, step.path, step.itemId, type, size, mtimeMs, hash);
            break;
        }
        case Kind::forget: {
            const int removed = co_await store.removeSubtree(step.driveId, step.path);
            Q_UNUSED(removed);
            break;
        }
        case Kind::rekey:
            co_await store.rekeySubtree(step.driveId, step.path, step.newPath);
            break;
        case Kind::removePath:
            co_await store.removePath(step.driveId, step.path);
            break;
        }
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "ecriture du journal du miroir en echec:" << error.what();
    }
}

} // namespace korvane
