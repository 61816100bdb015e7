#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class Clock;
class DbConnection;
template <typename T> class LiveQuery;

// Records conflicts between remote changes and local edits not yet pushed (table
// conflict_records), lists the pending ones and marks one resolved.
class ConflictDetector {
public:
    static inline const QString kUpdateUpdate = QStringLiteral("update_update");
    static inline const QString kUpdateDelete = QStringLiteral("update_delete");
    static inline const QString kRemoteFork = QStringLiteral("remote_fork");
    static inline const QString kPending = QStringLiteral("pending");

    ConflictDetector(AppDatabase& database, const Clock& clock);

    AppDatabase& database() const { return m_database; }
    const Clock& clock() const { return m_clock; }

    // True when the item has local edits (its row is dirty, or an outbox entry is still
    // open) and a conflict row was added for the change.
    QCoro::Task<bool> evaluate(QString changeType, qint64 remoteSeq, QString itemId);
    static bool evaluateOn(
        DbConnection& db, const QString& changeType, qint64 remoteSeq, const QString& itemId, const QDateTime& now);

    QCoro::Task<std::vector<ConflictRow>> pending();
    QCoro::Task<std::optional<ConflictRow>> find(qint64 id);
    QCoro::Task<> resolve(qint64 id, QString resolution);
    static void resolveOn(DbConnection& db, qint64 id, const QString& resolution, const QDateTime& now);

    // The number of pending conflicts, again after every change of conflict_records.
    std::unique_ptr<LiveQuery<qint64>> watchPendingCount();

    // The newest outbox entry of the item that is still to be pushed.
    static std::optional<qint64> newestOpenEntryOn(DbConnection& db, const QString& itemId);
    static void recordOn(DbConnection& db, const QString& itemId, const QString& kind,
        std::optional<qint64> localJournalSeq, std::optional<qint64> remoteSeq, const QDateTime& now);

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane
