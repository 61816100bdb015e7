#pragma once

#include "data_engine/database_worker.h"
#include "data_engine/db_connection.h"
#include "data_engine/live_query.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace korvane {

class PlatformPaths;

namespace detail {
template <typename T> struct JobOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
    std::exception_ptr error;
};

// How the worker reaches its database object: detached when the object goes away, so a
// worker that outlives it (a shutdown that could not wait) posts nothing to a dead object.
class DatabaseOwnerLink {
public:
    explicit DatabaseOwnerLink(QObject* owner)
        : m_owner(owner)
    {
    }
    // Thread-safe. Runs fn on the owner's thread, unless the owner is gone by then.
    void post(std::function<void()> fn)
    {
        std::lock_guard lock(m_mutex);
        if (m_owner)
            QMetaObject::invokeMethod(m_owner, std::move(fn), Qt::QueuedConnection);
    }
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_owner = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_owner;
};
} // namespace detail

// The local SQLite database. Statements run one at a time, in the order issued, on a
// worker thread of its own that owns the one connection; callers await the results
// as tasks that resume on the thread owning this object, so that thread never waits
// on SQLite. The file is opened, created or upgraded at the first statement.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = DbConnection::kSchemaVersion;
    // How long tearing the object down waits for statements stuck on a lock held by
    // another process before it abandons them.
    static constexpr std::chrono::milliseconds kShutdownGrace { 2000 };

    // Held: the worker's thread starts at startWorker(), statements issued before wait
    // for it in order (start-up holds them so that creating the file of a fresh profile
    // does not compete with the first frame for the processor).
    enum class WorkerStart { Now, Held };

    // "korvane_files.sqlite" in the application-support folder.
    explicit AppDatabase(const PlatformPaths& paths, QObject* parent = nullptr);
    explicit AppDatabase(const QString& filePath, QObject* parent = nullptr);
    AppDatabase(const PlatformPaths& paths, WorkerStart start, QObject* parent = nullptr);
    AppDatabase(const QString& filePath, WorkerStart start, QObject* parent = nullptr);
    ~AppDatabase() override;

    // Starts a held worker; does nothing once started or closed.
    void startWorker();

    const QString& filePath() const { return m_filePath; }
    int schemaVersion() const { return kSchemaVersion; }

    // Runs fn on the worker with the connection. Its writes commit statement by
    // statement and are announced to live queries once fn returns.
    template <typename T> QCoro::Task<T> run(std::function<T(DbConnection&)> fn);
    // Runs fn on the worker inside one transaction; an error rolls everything back
    // and reaches the caller. A batch is a transaction.
    template <typename T> QCoro::Task<T> transaction(std::function<T(DbConnection&)> fn);
    // As transaction(), but the transaction is shared with the combined jobs issued just
    // before or after this one with nothing else between them (on the worker, in order):
    // a burst of small writes from tasks running side by side costs one commit. Under a
    // steady stream of them a batch waits up to DatabaseWorker::kCombinedGap after the
    // previous one. When fn fails, only its own writes are undone; once the call
    // completes, what fn wrote is stored, as with transaction().
    template <typename T> QCoro::Task<T> combined(std::function<T(DbConnection&)> fn);
    // As combined(), for a write someone waits on before going on: its batch, with what
    // joined it so far, runs at once rather than at the end of the gap.
    template <typename T> QCoro::Task<T> combinedNow(std::function<T(DbConnection&)> fn);

    // A watched select over the given tables; see LiveQuery. With a minimum gap, the
    // re-runs after writes come at most that often: a write after a quiet moment is
    // followed at once, the writes of a busy stretch by one re-run at the gap's end (a
    // select of a whole table after each of them would cost more than the writes).
    template <typename T>
    std::unique_ptr<LiveQuery<T>> watch(QSet<QString> tables, std::function<T(DbConnection&)> query,
        std::chrono::milliseconds minGap = std::chrono::milliseconds::zero());

    // Ends the connection and the worker once the statements issued before have run;
    // later statements fail with DatabaseClosedError. Like the destructor, it waits at
    // most about kShutdownGrace for statements that wait on another process's lock.
    QCoro::Task<> close();
    bool isClosed() const { return m_closed; }

    // True once, after the file failed its integrity check at opening and was replaced
    // by an empty database: the user is then told with damageNoticeText().
    bool takeDamageNotice();
    static QString damageNoticeText();

    // How long a statement waits for a lock held by another connection.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Test hooks, called on the worker: each statement of a schema upgrade (set before
    // the first statement), each wait for a lock.
    void setMigrationObserver(std::function<void(const QString&)> observer);
    void setBusyObserver(std::function<void()> observer);
    // Test hook, called on the worker before each job runs; a job whose call throws fails
    // with that error as if its statements had, so tests can fail the n-th database call.
    void setJobObserver(std::function<void()> observer);

Q_SIGNALS:
    // The file was damaged: it now lies at movedTo and a new, empty database replaces it.
    void damagedFileReplaced(const QString& movedTo);

public:
    // Table descriptions.
#define KORVANE_TABLE_GETTER(Decl, Row, Companion, sqlName, getter, since, rowidFlag)                                  \
    const Decl##Table& getter() const                                                                                  \
    {                                                                                                                  \
        static const Decl##Table table;                                                                                \
        return table;                                                                                                  \
    }
    KORVANE_DB_TABLES(KORVANE_TABLE_GETTER)
#undef KORVANE_TABLE_GETTER

    // ---- queries over drive_items, sync_states and sync_journal ----
    QCoro::Task<qint64> upsertItem(DriveItemsCompanion item);
    QCoro::Task<> upsertItems(std::vector<DriveItemsCompanion> items);
    QCoro::Task<std::optional<DriveItemRow>> findItem(QString itemId);
    QCoro::Task<std::optional<DriveItemRow>> findRoot(QString driveId);
    QCoro::Task<std::vector<DriveItemRow>> getChildren(QString driveId, QString parentId);
    std::unique_ptr<LiveQuery<std::vector<DriveItemRow>>> watchChildren(
        const QString& driveId, const QString& parentId);
    QCoro::Task<int> markTrashed(QString itemId, bool trashed);
    QCoro::Task<int> setRemoteSeq(QString itemId, qint64 remoteSeq);
    QCoro::Task<int> deleteItemById(QString itemId);
    QCoro::Task<> deleteItemAndDescendants(QString itemId);
    QCoro::Task<SyncState> readSyncState(QString driveId);
    QCoro::Task<qint64> writeSyncState(SyncStatesCompanion state);
    QCoro::Task<qint64> appendJournal(SyncJournalCompanion entry);

    // The same statements, for use inside a job on the worker.
    static void upsertItemOn(DbConnection& db, const DriveItemsCompanion& item);
    static std::vector<DriveItemRow> childrenOn(DbConnection& db, const QString& driveId, const QString& parentId);
    static void deleteItemAndDescendantsOn(DbConnection& db, const QString& itemId);
    static SyncState readSyncStateOn(DbConnection& db, const QString& driveId);

private:
    friend class LiveQueryBase;

    template <typename T> class JobAwaiter;
    void unwatch(quint64 id);
    void shutDownWorker();
    void noteDamagedFile(const QString& movedTo);

    QString m_filePath;
    std::shared_ptr<detail::DatabaseOwnerLink> m_link;
    QThread* m_thread = nullptr;
    DatabaseWorker* m_worker = nullptr;
    bool m_closed = false;
    bool m_workerStarted = false;
    bool m_damageNoticePending = false;
    std::atomic<quint64> m_nextWatchId { 1 };
};

// Awaiting it queues the job on the worker and resumes the caller on this object's
// thread once the job has run.
template <typename T> class AppDatabase::JobAwaiter {
public:
    JobAwaiter(AppDatabase* database, std::function<T(DbConnection&)> fn, bool inTransaction,
        std::shared_ptr<detail::JobOutcome<T>> outcome, bool combined = false, bool now = false)
        : m_database(database)
        , m_fn(std::move(fn))
        , m_inTransaction(inTransaction)
        , m_combined(combined)
        , m_now(now)
        , m_outcome(std::move(outcome))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        class Job final : public detail::DatabaseJob {
        public:
            Job(std::shared_ptr<detail::DatabaseOwnerLink> link, std::function<T(DbConnection&)> fn, bool inTransaction,
                std::shared_ptr<detail::JobOutcome<T>> outcome, std::coroutine_handle<> handle)
                : m_link(std::move(link))
                , m_fn(std::move(fn))
                , m_inTransaction(inTransaction)
                , m_outcome(std::move(outcome))
                , m_handle(handle)
            {
            }
            void run(DbConnection& connection) override
            {
                if (m_inTransaction)
                    connection.transaction([&] { store(connection); });
                else
                    store(connection);
            }
            void fail(std::exception_ptr error) override { m_outcome->error = std::move(error); }
            void complete() override
            {
                const std::coroutine_handle<> handle = m_handle;
                m_link->post([handle] { handle.resume(); });
            }

        private:
            void store(DbConnection& connection)
            {
                if constexpr (std::is_void_v<T>) {
                    m_fn(connection);
                    m_outcome->value = true;
                } else {
                    m_outcome->value.emplace(m_fn(connection));
                }
            }
            std::shared_ptr<detail::DatabaseOwnerLink> m_link;
            std::function<T(DbConnection&)> m_fn;
            bool m_inTransaction;
            std::shared_ptr<detail::JobOutcome<T>> m_outcome;
            std::coroutine_handle<> m_handle;
        };
        auto job = std::make_shared<Job>(m_database->m_link, std::move(m_fn), m_inTransaction, m_outcome, handle);
        if (m_combined)
            m_database->m_worker->submitCombined(std::move(job), m_now);
        else
            m_database->m_worker->submit(std::move(job));
    }
    void await_resume() const noexcept { }

private:
    AppDatabase* m_database;
    std::function<T(DbConnection&)> m_fn;
    bool m_inTransaction;
    bool m_combined;
    bool m_now;
    std::shared_ptr<detail::JobOutcome<T>> m_outcome;
};

template <typename T> QCoro::Task<T> AppDatabase::run(std::function<T(DbConnection&)> fn)
{
    if (m_closed)
        throw DatabaseClosedError();
    auto outcome = std::make_shared<detail::JobOutcome<T>>();
    co_await JobAwaiter<T>(this, std::move(fn), false, outcome);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

template <typename T> QCoro::Task<T> AppDatabase::transaction(std::function<T(DbConnection&)> fn)
{
    if (m_closed)
        throw DatabaseClosedError();
    auto outcome = std::make_shared<detail::JobOutcome<T>>();
    co_await JobAwaiter<T>(this, std::move(fn), true, outcome);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

template <typename T> QCoro::Task<T> AppDatabase::combined(std::function<T(DbConnection&)> fn)
{
    if (m_closed)
        throw DatabaseClosedError();
    auto outcome = std::make_shared<detail::JobOutcome<T>>();
    co_await JobAwaiter<T>(this, std::move(fn), false, outcome, true);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

template <typename T> QCoro::Task<T> AppDatabase::combinedNow(std::function<T(DbConnection&)> fn)
{
    if (m_closed)
        throw DatabaseClosedError();
    auto outcome = std::make_shared<detail::JobOutcome<T>>();
    co_await JobAwaiter<T>(this, std::move(fn), false, outcome, true, true);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

template <typename T>
std::unique_ptr<LiveQuery<T>> AppDatabase::watch(
    QSet<QString> tables, std::function<T(DbConnection&)> query, std::chrono::milliseconds minGap)
{
    std::unique_ptr<LiveQuery<T>> live(new LiveQuery<T>());
    const quint64 id = m_nextWatchId++;
    if (m_closed) {
        QMetaObject::invokeMethod(
            live.get(), [target = live.get()] { target->publishError(QStringLiteral("The database is closed")); },
            Qt::QueuedConnection);
        return live;
    }
    live->attach(this, id);
    std::shared_ptr<detail::LiveSink<T>> sink = live->m_sink;
    m_worker->addWatch(
        id, std::move(tables),
        [sink, query = std::move(query)](DbConnection& connection) {
            try {
                connection.ensureOpen();
                auto value = std::make_shared<T>(query(connection));
                LiveQuery<T>::deliver(sink, std::move(value), nullptr);
            } catch (const std::exception& error) {
                LiveQuery<T>::deliver(sink, nullptr, std::make_shared<QString>(QString::fromUtf8(error.what())));
            }
        },
        minGap);
    return live;
}

} // namespace korvane
