#pragma once

#include "data_engine/account_state_store.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class DbConnection;

// What an outbox entry asks of the service.
enum class SyncJournalOp { CreateFolder, Rename, Move, Trash, Delete, UpdateContent, CreateFork };
// Where an outbox entry stands. Pending, in flight and failed entries are still to be
// pushed ("open"); a conflict waits for the user's choice.
enum class SyncJournalState { Pending, Inflight, Done, Failed, Conflict, Canceled };

// The texts stored in op_type and state; databases written by earlier versions hold
// the same ones.
QString toStoredText(SyncJournalOp op);
QString toStoredText(SyncJournalState state);
// None for a text this version does not know.
std::optional<SyncJournalOp> syncJournalOpFromText(QStringView text);
std::optional<SyncJournalState> syncJournalStateFromText(QStringView text);

// What the service answered to a content update, and the mirror's record of the file
// the bytes were read from (none when no mirrored file stands for the item there).
struct PushedContent {
    QString contentHash;
    qint64 version = 0;
    qint64 size = 0;
    std::optional<LocalMirrorRecord> mirrorRow;
};

// The outbox (table sync_journal): local edits waiting to be pushed, in the order they
// were made. All its statements are here; the rules of the push that decide between
// them live with the push.
// The writes a push run makes take the account it began for (TablesHeldBy) and are
// refused with TablesChangedHands once the tables are another's; the same writes without
// it check nothing. They share their transaction with the writes issued right beside
// them (AppDatabase::combined). (Overloads rather than a defaulted argument: a default
// would be a temporary inside every awaited call, which this compiler can destroy twice.)
class SyncJournalStore {
public:
    // Refusals of the service an entry takes before the push gives up on it; a failed
    // entry with fewer goes again when due.
    static constexpr int maxPushAttempts = 5;

    explicit SyncJournalStore(AppDatabase& database);

    QCoro::Task<qint64> append(SyncJournalCompanion entry);
    // Appends a content update unless the item has one waiting with the same payload
    // (see hasPendingContentUpdateOn); true when it was appended.
    QCoro::Task<bool> appendContentUpdate(SyncJournalCompanion entry);
    QCoro::Task<bool> appendContentUpdate(SyncJournalCompanion entry, std::optional<TablesHeldBy> heldBy);
    // Every entry, oldest first.
    QCoro::Task<std::vector<SyncJournalData>> all();
    // The account the outbox's rows belong to, none before the first sign-in. A push run
    // reads it first and gives it to its writes (TablesHeldBy).
    QCoro::Task<std::optional<QString>> tablesOwner();

    // In one transaction: entries left in flight go back to pending when recoverInflight
    // is set, failed entries with attempts left whose back-off is over (or unset) become
    // pending, and the pending entries are read, oldest first.
    QCoro::Task<std::vector<SyncJournalData>> takeDue(bool recoverInflight, QDateTime now, int maxAttempts);
    QCoro::Task<std::vector<SyncJournalData>> takeDue(
        bool recoverInflight, QDateTime now, int maxAttempts, std::optional<TablesHeldBy> heldBy);
    // Puts a pending entry in flight; false when it is no longer pending (resolved or
    // cancelled since it was read).
    QCoro::Task<bool> claim(qint64 seq);
    QCoro::Task<bool> claim(qint64 seq, std::optional<TablesHeldBy> heldBy);
    // Closes the entry as done if it is still in flight (not cancelled or started over by
    // a conflict choice meanwhile); its item counts as synced once no open entry is left.
    // True when the entry was closed.
    QCoro::Task<bool> markDone(qint64 seq, std::optional<QString> itemId);
    QCoro::Task<bool> markDone(qint64 seq, std::optional<QString> itemId, std::optional<TablesHeldBy> heldBy);
    // markDone() for a content update the service took, in the same transaction as what
    // makes the pushed version the base of the next edit: the cached item takes the
    // answered hash, version and size (unless it already holds a later version) and the
    // mirror's row of the file its hash, size and time. A restart in between can then
    // never find the journal and the cache telling two different versions. The service
    // holds the bytes even when the entry is no longer in flight: the cache and the
    // mirror take them all the same, only the entry stays as it is.
    QCoro::Task<bool> markContentPushed(qint64 seq, QString itemId, PushedContent pushed, QDateTime now);
    QCoro::Task<bool> markContentPushed(
        qint64 seq, QString itemId, PushedContent pushed, QDateTime now, std::optional<TablesHeldBy> heldBy);
    // The entry failed after `attempts` tries. Its back-off runs until nextTry only while
    // its payload is still the one sent (a moved file goes again at once). An entry no
    // longer in flight (cancelled meanwhile) stays as it is.
    QCoro::Task<> markFailed(qint64 seq, qint64 attempts, QString lastError, QString sentPayload, QDateTime nextTry);
    QCoro::Task<> markFailed(qint64 seq, qint64 attempts, QString lastError, QString sentPayload, QDateTime nextTry,
        std::optional<TablesHeldBy> heldBy);
    // In one transaction: the entry and every open content update of its item become
    // "conflict", a conflict of that kind is recorded, and the item is settled as
    // markDone() does.
    QCoro::Task<> closeAsConflict(qint64 seq, QString itemId, QString conflictKind, QDateTime now);
    QCoro::Task<> closeAsConflict(
        qint64 seq, QString itemId, QString conflictKind, QDateTime now, std::optional<TablesHeldBy> heldBy);
    // Records a conflict of that kind on the entry, leaving the entry as it is.
    QCoro::Task<> recordConflict(qint64 seq, QString itemId, QString conflictKind, QDateTime now);
    QCoro::Task<> recordConflict(
        qint64 seq, QString itemId, QString conflictKind, QDateTime now, std::optional<TablesHeldBy> heldBy);
    // Entries not done that carry an error.
    QCoro::Task<std::vector<SyncJournalData>> withErrors();
    // In one transaction: appends the entry, writes the item's cached row, and records a
    // pending conflict of that kind on the entry unless the item already has one.
    QCoro::Task<> appendConflictingEdit(
        SyncJournalCompanion entry, DriveItemsCompanion item, QString conflictKind, QDateTime now);

    // The same statements, and those the conflict choices use, inside a job on the worker.
    static qint64 appendOn(DbConnection& db, const SyncJournalCompanion& entry);
    // Whether the item has a content update with that payload that the push has yet to
    // take: pending, or failed and to go again (an edit made offline waits so for the
    // network). That one reads the file when it goes, so a second would send the same
    // bytes again. One in flight does not count: it may have read the file before the
    // edit that asks.
    static bool hasPendingContentUpdateOn(DbConnection& db, const QString& itemId, const QString& payload);
    // Whether the item has a content update, whatever its payload, that the push has yet
    // to take or is sending now.
    static bool contentUpdateUnderWayOn(DbConnection& db, const QString& itemId);
    // The newest entry of the item that is still to be pushed.
    static std::optional<qint64> newestOpenEntryOn(DbConnection& db, const QString& itemId);
    // Whether any item has an entry still to be pushed.
    static bool anyOpenOn(DbConnection& db);
    // Which of the items have an entry still to be pushed.
    static QSet<QString> withOpenEntriesOn(DbConnection& db, const QStringList& itemIds);
    // The item's failed, conflicting, cancelled and in-flight entries are pending again,
    // with no attempt and no error.
    static void retryClosedOn(DbConnection& db, const QString& itemId);
    // Cancels the item's open and conflicting entries; returns them, oldest first.
    static std::vector<SyncJournalData> cancelOpenOn(DbConnection& db, const QString& itemId);
    // Cancels the item's entries still to be pushed (not those awaiting a conflict
    // choice) and settles the item; returns how many were cancelled.
    static int cancelUnsentOn(DbConnection& db, const QString& itemId);

    // Runs a job built from the stores' statements in one transaction: for the rules
    // that span the outbox, the cached tree and the conflicts.
    QCoro::Task<> transaction(std::function<void(DbConnection&)> job);

private:
    AppDatabase& m_database;
};

} // namespace korvane
