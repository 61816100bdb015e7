#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class Clock;
class ConflictRecordStore;
class DbConnection;
template <typename T> class LiveQuery;

// Decides when a remote change meets local edits not yet pushed and records the
// conflict; lists the pending ones and marks one resolved.
class ConflictDetector {
public:
    static inline const QString kUpdateUpdate = QStringLiteral("update_update");
    static inline const QString kUpdateDelete = QStringLiteral("update_delete");
    static inline const QString kRemoteFork = QStringLiteral("remote_fork");
    static inline const QString kPending = QStringLiteral("pending");

    ConflictDetector(ConflictRecordStore& records, const Clock& clock);

    ConflictRecordStore& records() const { return m_records; }
    const Clock& clock() const { return m_clock; }

    // True when the item has local edits (its row is dirty, or an outbox entry is still
    // open) and a conflict row was added for the change.
    QCoro::Task<bool> evaluate(QString changeType, qint64 remoteSeq, QString itemId);
    static bool evaluateOn(
        DbConnection& db, const QString& changeType, qint64 remoteSeq, const QString& itemId, const QDateTime& now);

    QCoro::Task<std::vector<ConflictRow>> pending();
    QCoro::Task<std::optional<ConflictRow>> find(qint64 id);
    QCoro::Task<> resolve(qint64 id, QString resolution);

    // The number of pending conflicts, again after every change of conflict_records.
    std::unique_ptr<LiveQuery<qint64>> watchPendingCount();

private:
    ConflictRecordStore& m_records;
    const Clock& m_clock;
};

} // namespace korvane
