#pragma once

#include "data_engine/live_query.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

class AppDatabase;
class DbConnection;

// The conflicts between remote changes and local edits (table conflict_records), each
// pending until the user chooses. Kinds and resolutions are the texts the sync gives.
class ConflictRecordStore {
public:
    static inline const QString kPending = QStringLiteral("pending");

    explicit ConflictRecordStore(AppDatabase& database);

    // Records a pending conflict; returns its id.
    QCoro::Task<qint64> record(QString itemId, QString kind, std::optional<qint64> localJournalSeq,
        std::optional<qint64> remoteSeq, QDateTime now);
    QCoro::Task<std::vector<ConflictRow>> pending();
    // Every conflict, pending or not, in the order recorded.
    QCoro::Task<std::vector<ConflictRow>> all();
    QCoro::Task<std::optional<ConflictRow>> find(qint64 id);
    QCoro::Task<> resolve(qint64 id, QString resolution, QDateTime now);
    // In one transaction: when the conflict is still pending, runs apply on it and marks
    // it resolved; a conflict already settled (a second click, another window) is left
    // alone. An error of apply leaves the conflict pending.
    QCoro::Task<> settle(
        qint64 id, QString resolution, QDateTime now, std::function<void(DbConnection&, const ConflictRow&)> apply);
    // Runs decide in one transaction; it records the conflicts it finds with recordOn.
    QCoro::Task<bool> recordIf(std::function<bool(DbConnection&)> decide);
    // The number of pending conflicts, again after every change of the table.
    std::unique_ptr<LiveQuery<qint64>> watchPendingCount();
    // Each pending conflict with the item's cached row, when there is one.
    QCoro::Task<std::vector<std::pair<ConflictRow, std::optional<DriveItemRow>>>> withItems(
        std::vector<ConflictRow> conflicts);

    // The same statements inside a job on the worker. recordOn returns the new id.
    static qint64 recordOn(DbConnection& db, const QString& itemId, const QString& kind,
        std::optional<qint64> localJournalSeq, std::optional<qint64> remoteSeq, const QDateTime& now);
    // Records a pending conflict of that kind unless the item already has one.
    static void recordOnceOn(DbConnection& db, const QString& itemId, const QString& kind,
        std::optional<qint64> localJournalSeq, const QDateTime& now);
    static void resolveOn(DbConnection& db, qint64 id, const QString& resolution, const QDateTime& now);

private:
    AppDatabase& m_database;
};

} // namespace korvane
