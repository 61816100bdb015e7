#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class Clock;
class DbConnection;

// The last remote name, parent and sequence number that the delta sync applied to each
// item (table remote_snapshots).
class RemoteSnapshotStore {
public:
    RemoteSnapshotStore(AppDatabase& database, const Clock& clock);

    QCoro::Task<> record(QString itemId, std::optional<QString> name, std::optional<QString> parentId, qint64 seq);
    // The same statement inside a job on the database worker.
    static void recordOn(DbConnection& db, const QString& itemId, const std::optional<QString>& name,
        const std::optional<QString>& parentId, qint64 seq, const QDateTime& now);
    // The same with the parent that the item's cached row holds, read by the write itself.
    static void recordWithCachedParentOn(DbConnection& db, const QString& itemId, const std::optional<QString>& name,
        qint64 seq, const QDateTime& now);

    const Clock& clock() const { return m_clock; }

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

// The snapshots recorded while applying one page of changes, written many rows to a
// statement rather than one statement per row. Rows are written in the order they were
// added, so the last one of an item wins as if each had been written at once.
class RemoteSnapshotBatch {
public:
    // expectedRows: room made at once for that many rows (a page's changes).
    RemoteSnapshotBatch(QDateTime observedAt, std::size_t expectedRows);

    void add(QString itemId, std::optional<QString> name, std::optional<QString> parentId, qint64 seq);
    // Writes the rows added since the last call.
    void flushOn(DbConnection& db);

private:
    struct Row {
        QString itemId;
        std::optional<QString> name;
        std::optional<QString> parentId;
        qint64 seq;
    };
    QDateTime m_observedAt;
    std::vector<Row> m_rows;
};

} // namespace korvane
