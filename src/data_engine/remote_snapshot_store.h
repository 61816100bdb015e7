#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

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

    const Clock& clock() const { return m_clock; }

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane
