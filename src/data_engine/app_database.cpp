/*
 * Owns the local database's worker and its thread, and offers typed operations on drive items,
 * sync states and the sync journal. A call packs its arguments into a job for run() or
 * transaction(), which is given the worker's connection; the functions ending in On do their work
 * on a connection handed to them, so that other jobs can reuse them. Shutdown gives the worker a
 * limited time to finish and abandons it after that; in both cases m_worker is null from then on.
 */
#include "data_engine/app_database.h"

#include "data_engine/connection/open_executor_native.h"
#include "data_engine/data_engine_log.h"

#include <QDeadlineTimer>
#include <QSet>

namespace korvane {

namespace {
// The most ids bound to one statement, since SQLite limits the parameters it takes; 1200 ids go in
// chunks of 500, 500 and 200.
constexpr int kIdChunk = 500;
// Beyond the grace period, the time left for statements that do not wait on a lock.
constexpr std::chrono::milliseconds kShutdownMargin { 1000 };
const QString kDriveItems = QStringLiteral("drive_items");

// Three gives "?,?,?" and zero an empty text. Two characters reserved per mark cover the commas as
// well.
QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QLatin1String(",?") : QLatin1String("?");
    return text;
}
} // namespace

AppDatabase::AppDatabase(const PlatformPaths& paths, QObject* parent)
    : AppDatabase(databasePath(paths), WorkerStart::Now, parent)
{
}

AppDatabase::AppDatabase(const QString& filePath, QObject* parent)
    : AppDatabase(filePath, WorkerStart::Now, parent)
{
}

AppDatabase::AppDatabase(const PlatformPaths& paths, WorkerStart start, QObject* parent)
    : AppDatabase(databasePath(paths), start, parent)
{
}

AppDatabase::AppDatabase(const QString& filePath, WorkerStart start, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_link(std::make_shared<detail::DatabaseOwnerLink>(this))
    , m_thread(new QThread)
    , m_worker(new DatabaseWorker(filePath))
{
    // Installed while the worker still belongs to this thread. The handler goes through the link
    // and not straight to this object, so that detach() can cut it off.
    m_worker->connection().setDamageHandler([link = m_link, self = this](const QString& movedTo) {
        link->post([self, movedTo] { self->noteDamagedFile(movedTo); });
    });
    m_thread->setObjectName(QStringLiteral("korvane-database"));
    m_worker->moveToThread(m_thread);
    // Events posted to the worker before its thread runs are kept for its event loop.
    if (start == WorkerStart::Now)
        startWorker();
}

void AppDatabase::startWorker()
{
    // Does nothing the second time or after shutdown, so the constructor, a later caller and
    // shutDownWorker can all ask for it.
    if (m_workerStarted || !m_thread)
        return;
    m_workerStarted = true;
    m_thread->start();
}

AppDatabase::~AppDatabase()
{
    // An abandoned shutdown has detached the link already, so detach() has to bear a second call.
    m_closed = true;
    shutDownWorker();
    m_link->detach();
}

void AppDatabase::shutDownWorker()
{
    // After close() the destructor comes here again and finds no thread left to stop.
    if (!m_thread)
        return;
    // What was issued to a held worker still runs, or fails, instead of never resuming.
    startWorker();
    m_worker->shutdown(kShutdownGrace);
    // The wait exceeds the grace given to the worker by the margin, so a worker that stops right
    // at its limit still counts as finished.
    if (!m_thread->wait(QDeadlineTimer(kShutdownGrace + kShutdownMargin))) {
        // A statement is still running: let the thread finish on its own, skipping what
        // is left, and never reach this object again.
        qCWarning(lcDatabase) << "Arrêt de la base : le travail en cours n'a pas fini à temps, le reste est abandonné";
        m_worker->abandonPendingJobs();
        m_link->detach();
        m_worker = nullptr;
        m_thread = nullptr;
        return;
    }
    // The thread has ended, so nothing runs in the worker any more and both can be deleted from
    // here.
    delete m_worker;
    delete m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
}

QCoro::Task<> AppDatabase::close()
{
    if (m_closed)
        co_return;
    // Let the statements issued before run, then stop.
    QCoro::Task<void> drained = run<void>([](DbConnection&) {});
    // Another close() may finish during this wait; shutDownWorker then finds no thread and
    // returns.
    co_await std::move(drained);
    m_closed = true;
    shutDownWorker();
}

// The first call after a replacement gives true and lowers the flag, so the notice is taken once.
bool AppDatabase::takeDamageNotice()
{
    return std::exchange(m_damageNoticePending, false);
}

QString AppDatabase::damageNoticeText()
{
    return QStringLiteral("La base locale était endommagée ; elle a été recréée. Vos fichiers seront resynchronisés.");
}

void AppDatabase::noteDamagedFile(const QString& movedTo)
{
    // Raised before the signal, so a slot can take the notice at once, and code that was not
    // connected yet can still ask later.
    m_damageNoticePending = true;
    Q_EMIT damagedFileReplaced(movedTo);
}

// The connection belongs to the worker's thread, so the change is queued there and need not be in
// effect when this returns.
void AppDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, timeout] { worker->connection().setBusyTimeout(timeout); }, Qt::QueuedConnection);
}

void AppDatabase::setMigrationObserver(std::function<void(const QString&)> observer)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, observer] { worker->connection().setMigrationObserver(observer); },
        Qt::QueuedConnection);
}

void AppDatabase::setBusyObserver(std::function<void()> observer)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, observer] { worker->connection().setBusyObserver(observer); },
        Qt::QueuedConnection);
}

void AppDatabase::setJobObserver(std::function<void()> observer)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, observer] { worker->setJobObserver(observer); }, Qt::QueuedConnection);
}

// May come after shutdown, when there is no worker left to hold the watch.
void AppDatabase::unwatch(quint64 id)
{
    if (m_worker)
        m_worker->removeWatch(id);
}

// ---- drive_items ------------------------------------------------------------------

void AppDatabase::upsertItemOn(DbConnection& db, const DriveItemsCompanion& item)
{
    db.upsert<DriveItemsTable>(item);
}

// The job can run after this returns, so the item is moved into it and not referred to.
QCoro::Task<qint64> AppDatabase::upsertItem(DriveItemsCompanion item)
{
    return run<qint64>([item = std::move(item)](DbConnection& db) { return db.upsert<DriveItemsTable>(item); });
}

// One transaction covers the whole list, so a failure in the middle does not leave half of it
// written.
QCoro::Task<> AppDatabase::upsertItems(std::vector<DriveItemsCompanion> items)
{
    return transaction<void>([items = std::move(items)](DbConnection& db) {
        for (const DriveItemsCompanion& item : items)
            db.upsert<DriveItemsTable>(item);
    });
}

QCoro::Task<std::optional<DriveItemRow>> AppDatabase::findItem(QString itemId)
{
    return run<std::optional<DriveItemRow>>([itemId = std::move(itemId)](DbConnection& db) {
        return db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

QCoro::Task<std::optional<DriveItemRow>> AppDatabase::findRoot(QString driveId)
{
    // A drive's root is the row without a parent.
    return run<std::optional<DriveItemRow>>([driveId = std::move(driveId)](DbConnection& db) {
        return db.selectOne<DriveItemsTable>(
            { QStringLiteral("\"drive_id\" = ? AND \"parent_id\" IS NULL"), { driveId } });
    });
}

// Shared by getChildren and watchChildren, so that both give the same rows in the same order,
// without the trashed ones.
std::vector<DriveItemRow> AppDatabase::childrenOn(DbConnection& db, const QString& driveId, const QString& parentId)
{
    return db.select<DriveItemsTable>(
        { QStringLiteral("\"drive_id\" = ? AND \"parent_id\" = ? AND \"is_trashed\" = 0"), { driveId, parentId } },
        QStringLiteral("\"kind\" ASC, \"name\" ASC"));
}

QCoro::Task<std::vector<DriveItemRow>> AppDatabase::getChildren(QString driveId, QString parentId)
{
    return run<std::vector<DriveItemRow>>([driveId = std::move(driveId), parentId = std::move(parentId)](
                                              DbConnection& db) { return childrenOn(db, driveId, parentId); });
}

std::unique_ptr<LiveQuery<std::vector<DriveItemRow>>> AppDatabase::watchChildren(
    const QString& driveId, const QString& parentId)
{
    // Watches the table as a whole, so a change in another folder can run the query again too.
    return watch<std::vector<DriveItemRow>>(
        { kDriveItems }, [driveId, parentId](DbConnection& db) { return childrenOn(db, driveId, parentId); });
}

QCoro::Task<int> AppDatabase::markTrashed(QString itemId, bool trashed)
{
    return run<int>([itemId = std::move(itemId), trashed](DbConnection& db) {
        // Only the flag is filled in and only this id is matched: descendants keep their own flag,
        // and the row stays for findItem to return.
        DriveItemsCompanion change;
        change.isTrashed = trashed;
        return db.update<DriveItemsTable>(change, { QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

QCoro::Task<int> AppDatabase::setRemoteSeq(QString itemId, qint64 remoteSeq)
{
    return run<int>([itemId = std::move(itemId), remoteSeq](DbConnection& db) {
        DriveItemsCompanion change;
        change.remoteSeq = remoteSeq;
        return db.update<DriveItemsTable>(change, { QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

QCoro::Task<int> AppDatabase::deleteItemById(QString itemId)
{
    return run<int>([itemId = std::move(itemId)](DbConnection& db) {
        return db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

// Walks the tree level by level to gather ids, and deletes once the walk is done. Trashed items
// are found as well, since the query does not filter them. An item that has no row of its own
// still has its children removed.
void AppDatabase::deleteItemAndDescendantsOn(DbConnection& db, const QString& itemId)
{
    db.transaction([&] {
        QStringList found { itemId };
        // Keeps a loop of parents from being walked for ever: with A under B and B under A,
        // meeting A a second time adds nothing.
        QSet<QString> seen { itemId };
        QStringList frontier { itemId };
        while (!frontier.isEmpty()) {
            QStringList next;
            for (qsizetype start = 0; start < frontier.size(); start += kIdChunk) {
                const QStringList chunk = frontier.mid(start, kIdChunk);
                std::vector<SqlValue> args(chunk.cbegin(), chunk.cend());
                db.query(QStringLiteral("SELECT \"id\" FROM \"drive_items\" WHERE \"parent_id\" IN (%1)")
                             .arg(placeholders(chunk.size())),
                    args, [&](Statement& row) {
                        if (row.columnIsNull(0))
                            return;
                        const QString id = row.columnText(0);
                        if (seen.contains(id))
                            return;
                        seen.insert(id);
                        found << id;
                        next << id;
                    });
            }
            frontier = std::move(next);
        }
        for (qsizetype start = 0; start < found.size(); start += kIdChunk) {
            const QStringList chunk = found.mid(start, kIdChunk);
            db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" IN (%1)").arg(placeholders(chunk.size())),
                std::vector<SqlValue>(chunk.cbegin(), chunk.cend()) });
        }
    });
}

QCoro::Task<> AppDatabase::deleteItemAndDescendants(QString itemId)
{
    return transaction<void>(
        [itemId = std::move(itemId)](DbConnection& db) { deleteItemAndDescendantsOn(db, itemId); });
}

// ---- sync_states and sync_journal ----------------------------------------------

SyncState AppDatabase::readSyncStateOn(DbConnection& db, const QString& driveId)
{
    const Where byDrive { QStringLiteral("\"drive_id\" = ?"), { driveId } };
    if (auto row = db.selectOne<SyncStatesTable>(byDrive))
        return std::move(*row);
    // A drive seen for the first time gets its row here, so this read can write. The insert gives
    // the drive id alone; reading the row back brings the values the other columns received.
    db.insert<SyncStatesTable>(SyncStatesCompanion::insert({ .driveId = driveId }));
    auto rows = db.select<SyncStatesTable>(byDrive);
    if (rows.size() != 1)
        throw DatabaseError(0, QStringLiteral("Expected exactly one sync state row for the drive"));
    return std::move(rows.front());
}

QCoro::Task<SyncState> AppDatabase::readSyncState(QString driveId)
{
    return run<SyncState>([driveId = std::move(driveId)](DbConnection& db) { return readSyncStateOn(db, driveId); });
}

QCoro::Task<qint64> AppDatabase::writeSyncState(SyncStatesCompanion state)
{
    return run<qint64>([state = std::move(state)](DbConnection& db) { return db.upsert<SyncStatesTable>(state); });
}

// Inserted and not upserted, unlike the sync state: an entry adds a row and does not replace an
// earlier one.
QCoro::Task<qint64> AppDatabase::appendJournal(SyncJournalCompanion entry)
{
    return run<qint64>([entry = std::move(entry)](DbConnection& db) { return db.insert<SyncJournalTable>(entry); });
}

} // namespace korvane

#include "moc_app_database.cpp"
