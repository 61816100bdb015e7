/*
 * Keeps the outbox in the sync_journal table and moves its entries from one stored state to the
 * next. A push reads its candidates with takeDue(), puts each in flight with claim(), and reports
 * the outcome through markDone(), markContentPushed(), markFailed() or closeAsConflict(). The
 * methods that return a task hand a job to AppDatabase, while the static ones work on the
 * connection they are given, so several can share one transaction. claim(), markDone() and
 * markFailed() name the state they expect in their WHERE clause, so a late answer leaves a
 * cancelled entry alone. Settling an item counts its open entries, so it has to follow the state
 * change.
 */
#include "data_engine/sync_journal_store.h"

#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/db_connection.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/local_mirror_journal_store.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// The entries still to be pushed, as an SQL list of their stored states.
const QString kJournalOpenStates = QStringLiteral("('pending', 'inflight', 'failed')");
// SQLite limits how many values one statement can bind, so long id lists are split: 1,200 ids take
// three queries, of 500, 500 and 200.
constexpr qsizetype kJournalIdChunk = 500;

struct JournalOpText {
    SyncJournalOp op;
    const char* text;
};
// Read in both directions, by toStoredText() and by syncJournalOpFromText(). An operation added to
// the enum needs a row here too, or storing it runs into Q_UNREACHABLE(). Changing a text orphans
// the rows already stored under the old one, and 'update_content' is also spelled out in several
// statements below.
constexpr std::array kJournalOpTexts {
    JournalOpText { SyncJournalOp::CreateFolder, "create_folder" },
    JournalOpText { SyncJournalOp::Rename, "rename" },
    JournalOpText { SyncJournalOp::Move, "move" },
    JournalOpText { SyncJournalOp::Trash, "trash" },
    JournalOpText { SyncJournalOp::Delete, "delete" },
    JournalOpText { SyncJournalOp::UpdateContent, "update_content" },
    JournalOpText { SyncJournalOp::CreateFork, "create_fork" },
};

struct JournalStateText {
    SyncJournalState state;
    const char* text;
};
// The same two-way table for states. These texts are repeated as literals in the SQL of this
// store, kJournalOpenStates included, so the two must change together.
constexpr std::array kJournalStateTexts {
    JournalStateText { SyncJournalState::Pending, "pending" },
    JournalStateText { SyncJournalState::Inflight, "inflight" },
    JournalStateText { SyncJournalState::Done, "done" },
    JournalStateText { SyncJournalState::Failed, "failed" },
    JournalStateText { SyncJournalState::Conflict, "conflict" },
    JournalStateText { SyncJournalState::Canceled, "canceled" },
};

// A count of 3 gives "?,?,?", one placeholder for each value to bind. A count of 0 gives an empty
// text.
QString journalPlaceholders(qsizetype count)
{
    QString text;
    // n marks and n - 1 commas never exceed 2n characters, so the text grows without reallocating.
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

// The item counts as synced once none of its entries is left to push.
void settleJournalItemOn(DbConnection& db, const QString& itemId)
{
    // Entries in 'conflict' are not in the open list, so they do not hold the item back; a failed
    // entry does, even when its attempts are used up.
    qint64 open = 0;
    db.query(QStringLiteral("SELECT COUNT(*) FROM \"sync_journal\" WHERE \"item_id\" = ? AND \"state\" IN ")
            + kJournalOpenStates,
        { itemId }, [&open](Statement& row) { open = row.columnInt64(0); });
    if (open == 0)
        db.execute(QStringLiteral("UPDATE \"drive_items\" SET \"sync_status\" = 'synced', \"local_dirty\" = 0 "
                                  "WHERE \"id\" = ?"),
            { itemId });
}

// Only the push that holds the entry closes it: an entry the user's choice cancelled or
// started over while its request was on its way stays as that choice left it.
bool closeInflightAsDoneOn(DbConnection& db, qint64 seq)
{
    // The state test and the change are one statement, so nothing can slip in between them. No
    // changed row means that the entry was not in flight, or that no entry has this seq.
    return db.execute(
               QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'done' WHERE \"seq\" = ? AND \"state\" = 'inflight'"),
               { seq })
        > 0;
}

} // namespace

QString toStoredText(SyncJournalOp op)
{
    for (const JournalOpText& entry : kJournalOpTexts) {
        if (entry.op == op)
            return QString::fromLatin1(entry.text);
    }
    // Reaching this point is undefined behaviour, not an error that can be caught. It holds
    // because each enumerator has a row in the table.
    Q_UNREACHABLE();
}

QString toStoredText(SyncJournalState state)
{
    for (const JournalStateText& entry : kJournalStateTexts) {
        if (entry.state == state)
            return QString::fromLatin1(entry.text);
    }
    Q_UNREACHABLE();
}

// The match is exact and case-sensitive. Stored text can hold anything, so an unknown one yields
// no value here, where the opposite direction may assume a match.
std::optional<SyncJournalOp> syncJournalOpFromText(QStringView text)
{
    for (const JournalOpText& entry : kJournalOpTexts) {
        if (text == QLatin1String(entry.text))
            return entry.op;
    }
    return std::nullopt;
}

std::optional<SyncJournalState> syncJournalStateFromText(QStringView text)
{
    for (const JournalStateText& entry : kJournalStateTexts) {
        if (text == QLatin1String(entry.text))
            return entry.state;
    }
    return std::nullopt;
}

// Only a reference is kept, so the database must outlive the store.
SyncJournalStore::SyncJournalStore(AppDatabase& database)
    : m_database(database)
{
}

qint64 SyncJournalStore::appendOn(DbConnection& db, const SyncJournalCompanion& entry)
{
    return db.insert<SyncJournalTable>(entry);
}

QCoro::Task<qint64> SyncJournalStore::append(SyncJournalCompanion entry)
{
    // The entry is moved into the job because the job may run after this function has returned its
    // task; a captured reference would dangle.
    return m_database.run<qint64>([entry = std::move(entry)](DbConnection& db) { return appendOn(db, entry); });
}

QCoro::Task<bool> SyncJournalStore::appendContentUpdate(SyncJournalCompanion entry, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combined<bool>([entry = std::move(entry), heldBy = std::move(heldBy)](DbConnection& db) {
        // The ownership check comes before any read or write, here and in the other jobs that take
        // heldBy, so a refused job has changed nothing itself.
        AccountStateStore::requireHeldOn(db, heldBy);
        const QString itemId = entry.itemId.value().value_or(QString());
        // The look for a duplicate and the insert belong to one job, so no other append can come
        // between them and add the same update twice.
        if (hasPendingContentUpdateOn(db, itemId, entry.payload.value().value_or(QString())))
            return false;
        appendOn(db, entry);
        return true;
    });
}

QCoro::Task<std::vector<SyncJournalData>> SyncJournalStore::all()
{
    return m_database.run<std::vector<SyncJournalData>>(
        [](DbConnection& db) { return db.select<SyncJournalTable>({}, QStringLiteral("\"seq\" ASC")); });
}

QCoro::Task<std::optional<QString>> SyncJournalStore::tablesOwner()
{
    return AccountStateStore(m_database).owner();
}

QCoro::Task<std::vector<SyncJournalData>> SyncJournalStore::takeDue(
    bool recoverInflight, QDateTime now, int maxAttempts, std::optional<TablesHeldBy> heldBy)
{
    return m_database.transaction<std::vector<SyncJournalData>>([recoverInflight, now, maxAttempts,
                                                                    heldBy = std::move(heldBy)](DbConnection& db) {
        AccountStateStore::requireHeldOn(db, heldBy);
        // This takes back every entry in flight, whoever claimed it, so it suits a moment when no
        // push is still sending; otherwise an entry could be sent twice. It runs before the select
        // below, which then returns the recovered entries as well.
        if (recoverInflight)
            db.execute(
                QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'pending' WHERE \"state\" = 'inflight'"));
        // With maxAttempts 5, an entry with 4 attempts goes again once its time has come, and one
        // with 5 stays failed. Times are compared in whole seconds, and a next_try_at equal to now
        // is already due.
        db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'pending' WHERE \"state\" = 'failed' "
                                  "AND \"attempts\" < ? AND (\"next_try_at\" IS NULL OR \"next_try_at\" <= ?)"),
            { qint64(maxAttempts), qint64(now.toSecsSinceEpoch()) });
        // Reading does not reserve anything: the entries stay pending until claim() takes them one
        // by one, and may be cancelled before that.
        return db.select<SyncJournalTable>(
            { QStringLiteral("\"state\" = 'pending'"), {} }, QStringLiteral("\"seq\" ASC"));
    });
}

QCoro::Task<bool> SyncJournalStore::claim(qint64 seq, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combinedNow<bool>([seq, heldBy = std::move(heldBy)](DbConnection& db) {
        AccountStateStore::requireHeldOn(db, heldBy);
        // Of two claims on the same entry only the first changes a row; the second finds it
        // 'inflight' and gets false. A caller that gets false must not send the entry.
        return db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'inflight' "
                                         "WHERE \"seq\" = ? AND \"state\" = 'pending'"),
                   { seq })
            > 0;
    });
}

QCoro::Task<bool> SyncJournalStore::markDone(
    qint64 seq, std::optional<QString> itemId, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combinedNow<bool>([seq, itemId = std::move(itemId), heldBy = std::move(heldBy)](DbConnection& db) {
        AccountStateStore::requireHeldOn(db, heldBy);
        // When the entry was not in flight, the item is left unsettled too, since whatever changed
        // the entry decides about the item.
        if (!closeInflightAsDoneOn(db, seq))
            return false;
        // Must follow the closing: an entry in flight counts as open, so settling first would find
        // this very entry and leave the item unsynced.
        if (itemId && !itemId->isEmpty())
            settleJournalItemOn(db, *itemId);
        return true;
    });
}

QCoro::Task<bool> SyncJournalStore::markContentPushed(
    qint64 seq, QString itemId, PushedContent pushed, QDateTime now, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combinedNow<bool>(
        [seq, itemId = std::move(itemId), pushed = std::move(pushed), now, heldBy = std::move(heldBy)](DbConnection& db) {
            AccountStateStore::requireHeldOn(db, heldBy);
            // The result is kept rather than acted on, because the steps below also apply when the
            // entry was cancelled or started over.
            const bool closed = closeInflightAsDoneOn(db, seq);
            // Without an item there is no cached row to update and nothing to settle.
            if (itemId.isEmpty())
                return closed;
            // The service holds these bytes whatever became of the entry meanwhile: they
            // are the base of the next edit either way.
            DriveTreeStore::adoptPushedContentOn(db, itemId, pushed.contentHash, pushed.version, pushed.size);
            if (pushed.mirrorRow)
                LocalMirrorJournalStore::recordOn(db, *pushed.mirrorRow, now);
            // If the entry was started over meanwhile, it is pending again and counts as open, so
            // the item keeps its unsynced status although the new base has been adopted.
            settleJournalItemOn(db, itemId);
            return closed;
        });
}

QCoro::Task<> SyncJournalStore::markFailed(qint64 seq, qint64 attempts, QString lastError, QString sentPayload,
    QDateTime nextTry, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combined<void>([seq, attempts, lastError = std::move(lastError),
                                            sentPayload = std::move(sentPayload),
                                            nextTry = qint64(nextTry.toSecsSinceEpoch()),
                                            heldBy = std::move(heldBy)](DbConnection& db) {
        AccountStateStore::requireHeldOn(db, heldBy);
        // attempts is the new total, not an increment. Suppose the entry was sent with payload A:
        // if the row still holds A, next_try_at is set; if it now holds B, it becomes NULL, which
        // takeDue() treats as due. A NULL payload equals nothing in SQL and so gets no wait
        // either. The values are bound in the order of the question marks, with seq last.
        db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'failed', \"attempts\" = ?, "
                                  "\"last_error\" = ?, \"next_try_at\" = CASE WHEN \"payload\" = ? THEN ? ELSE NULL "
                                  "END WHERE \"seq\" = ? AND \"state\" = 'inflight'"),
            { attempts, lastError, sentPayload, nextTry, seq });
    });
}

QCoro::Task<> SyncJournalStore::closeAsConflict(
    qint64 seq, QString itemId, QString conflictKind, QDateTime now, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combined<void>([seq, itemId = std::move(itemId), conflictKind = std::move(conflictKind), now,
                                            heldBy = std::move(heldBy)](DbConnection& db) {
            AccountStateStore::requireHeldOn(db, heldBy);
            // The entry named by seq changes whatever its state; the item's others only if they
            // are open content updates. Say an item has content updates 4 (pending) and 7 (in
            // flight) and a pending rename 8: closing 7 turns 4 and 7 into conflicts and leaves 8
            // pending, so the settling below still counts one open entry.
            db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'conflict' WHERE \"seq\" = ? OR "
                                      "(\"item_id\" = ? AND \"op_type\" = 'update_content' AND \"state\" IN ")
                    + kJournalOpenStates + QStringLiteral(")"),
                { seq, itemId });
            ConflictRecordStore::recordOn(db, itemId, conflictKind, seq, std::nullopt, now);
            settleJournalItemOn(db, itemId);
        });
}

QCoro::Task<> SyncJournalStore::recordConflict(
    qint64 seq, QString itemId, QString conflictKind, QDateTime now, std::optional<TablesHeldBy> heldBy)
{
    return m_database.combined<void>([seq, itemId = std::move(itemId), conflictKind = std::move(conflictKind), now,
                                            heldBy = std::move(heldBy)](DbConnection& db) {
        AccountStateStore::requireHeldOn(db, heldBy);
        ConflictRecordStore::recordOn(db, itemId, conflictKind, seq, std::nullopt, now);
    });
}

QCoro::Task<bool> SyncJournalStore::appendContentUpdate(SyncJournalCompanion entry)
{
    // The short overloads from here on only forward with no account to check, so a change to a
    // statement belongs in the long form, which serves both.
    return appendContentUpdate(std::move(entry), std::nullopt);
}

QCoro::Task<std::vector<SyncJournalData>> SyncJournalStore::takeDue(bool recoverInflight, QDateTime now, int maxAttempts)
{
    return takeDue(recoverInflight, std::move(now), maxAttempts, std::nullopt);
}

QCoro::Task<bool> SyncJournalStore::claim(qint64 seq)
{
    return claim(seq, std::nullopt);
}

QCoro::Task<bool> SyncJournalStore::markDone(qint64 seq, std::optional<QString> itemId)
{
    return markDone(seq, std::move(itemId), std::nullopt);
}

QCoro::Task<bool> SyncJournalStore::markContentPushed(qint64 seq, QString itemId, PushedContent pushed, QDateTime now)
{
    return markContentPushed(seq, std::move(itemId), std::move(pushed), std::move(now), std::nullopt);
}

QCoro::Task<> SyncJournalStore::markFailed(
    qint64 seq, qint64 attempts, QString lastError, QString sentPayload, QDateTime nextTry)
{
    return markFailed(seq, attempts, std::move(lastError), std::move(sentPayload), std::move(nextTry), std::nullopt);
}

QCoro::Task<> SyncJournalStore::closeAsConflict(qint64 seq, QString itemId, QString conflictKind, QDateTime now)
{
    return closeAsConflict(seq, std::move(itemId), std::move(conflictKind), std::move(now), std::nullopt);
}

QCoro::Task<> SyncJournalStore::recordConflict(qint64 seq, QString itemId, QString conflictKind, QDateTime now)
{
    return recordConflict(seq, std::move(itemId), std::move(conflictKind), std::move(now), std::nullopt);
}

QCoro::Task<std::vector<SyncJournalData>> SyncJournalStore::withErrors()
{
    return m_database.run<std::vector<SyncJournalData>>([](DbConnection& db) {
        // takeDue() and claim() leave last_error in place, so an entry being retried is still
        // listed with its previous error, as is a cancelled one. No order is asked for.
        return db.select<SyncJournalTable>(
            { QStringLiteral("\"state\" <> 'done' AND \"last_error\" IS NOT NULL"), {} });
    });
}

QCoro::Task<> SyncJournalStore::appendConflictingEdit(
    SyncJournalCompanion entry, DriveItemsCompanion item, QString conflictKind, QDateTime now)
{
    return m_database.transaction<void>([entry = std::move(entry), item = std::move(item),
                                            conflictKind = std::move(conflictKind), now](DbConnection& db) {
        // The insert comes first because the conflict record needs the seq it returns. The entry
        // keeps the state its caller gave it.
        const qint64 seq = appendOn(db, entry);
        AppDatabase::upsertItemOn(db, item);
        ConflictRecordStore::recordOnceOn(db, entry.itemId.value().value_or(QString()), conflictKind, seq, now);
    });
}

bool SyncJournalStore::hasPendingContentUpdateOn(DbConnection& db, const QString& itemId, const QString& payload)
{
    bool found = false;
    // next_try_at is not looked at: a failed entry still waiting out its back-off counts, as long
    // as it has fewer than maxPushAttempts attempts. With the limit at 5, one with 4 counts and
    // one with 5 does not, so a new edit can then be appended.
    db.query(QStringLiteral("SELECT 1 FROM \"sync_journal\" WHERE \"item_id\" = ? AND \"op_type\" = 'update_content' "
                            "AND (\"state\" = 'pending' OR (\"state\" = 'failed' AND \"attempts\" < ?)) "
                            "AND \"payload\" = ? LIMIT 1"),
        { itemId, qint64(maxPushAttempts), payload }, [&](Statement&) { found = true; });
    return found;
}

bool SyncJournalStore::contentUpdateUnderWayOn(DbConnection& db, const QString& itemId)
{
    bool found = false;
    // Narrower than "open" elsewhere: a failed entry with no attempts left is not under way, yet
    // newestOpenEntryOn() and anyOpenOn() still find it.
    db.query(QStringLiteral("SELECT 1 FROM \"sync_journal\" WHERE \"item_id\" = ? AND \"op_type\" = 'update_content' "
                            "AND (\"state\" IN ('pending', 'inflight') OR (\"state\" = 'failed' AND \"attempts\" < ?)) "
                            "LIMIT 1"),
        { itemId, qint64(maxPushAttempts) }, [&](Statement&) { found = true; });
    return found;
}

std::optional<qint64> SyncJournalStore::newestOpenEntryOn(DbConnection& db, const QString& itemId)
{
    std::optional<qint64> seq;
    db.query(QStringLiteral("SELECT MAX(\"seq\") FROM \"sync_journal\" WHERE \"item_id\" = ? AND \"state\" IN ")
            + kJournalOpenStates,
        { itemId }, [&](Statement& row) {
            // MAX() without a matching entry still returns one row, holding NULL. SQLite reads
            // NULL as the integer 0, so without this test an item with nothing open would appear
            // to have an entry 0.
            if (!row.columnIsNull(0))
                seq = row.columnInt64(0);
        });
    return seq;
}

bool SyncJournalStore::anyOpenOn(DbConnection& db)
{
    // Built once, on the first call, since the text has no part that varies.
    static const QString sql = QStringLiteral("SELECT 1 FROM \"sync_journal\" WHERE \"state\" IN ") + kJournalOpenStates
        + QStringLiteral(" LIMIT 1");
    bool anyOpen = false;
    db.query(sql, {}, [&](Statement&) { anyOpen = true; });
    return anyOpen;
}

QSet<QString> SyncJournalStore::withOpenEntriesOn(DbConnection& db, const QStringList& itemIds)
{
    QSet<QString> open;
    // Most of the time nothing waits to be pushed: one row's look settles that, without
    // binding every id of the page.
    if (!anyOpenOn(db))
        return open;
    // An empty id list never enters the loop, so no query with an empty IN list is made. mid()
    // stops at the end of the list, which makes the last chunk shorter.
    for (qsizetype start = 0; start < itemIds.size(); start += kJournalIdChunk) {
        const QStringList chunk = itemIds.mid(start, kJournalIdChunk);
        // The number of placeholders has to match the values bound, so both come from the same
        // chunk. DISTINCT applies within one chunk; the set removes repeats across chunks.
        db.query(QStringLiteral("SELECT DISTINCT \"item_id\" FROM \"sync_journal\" WHERE \"item_id\" IN (%1) "
                                "AND \"state\" IN ")
                     .arg(journalPlaceholders(chunk.size()))
                + kJournalOpenStates,
            std::vector<SqlValue>(chunk.cbegin(), chunk.cend()),
            [&](Statement& row) { open.insert(row.columnText(0)); });
    }
    return open;
}

void SyncJournalStore::retryClosedOn(DbConnection& db, const QString& itemId)
{
    // next_try_at is left as it was: takeDue() looks at it only for failed entries, and these
    // become pending. While a restarted entry is pending, an answer to its earlier request cannot
    // close it, because markDone() requires it to be in flight.
    SyncJournalCompanion retry;
    retry.state = toStoredText(SyncJournalState::Pending);
    retry.attempts = qint64(0);
    retry.lastError = std::nullopt;
    db.update<SyncJournalTable>(retry,
        { QStringLiteral("\"item_id\" = ? AND \"state\" IN ('failed', 'conflict', 'canceled', 'inflight')"),
            { itemId } });
}

std::vector<SyncJournalData> SyncJournalStore::cancelOpenOn(DbConnection& db, const QString& itemId)
{
    // One condition serves both the select and the update, so the entries returned are the ones
    // cancelled, provided both run in the same transaction.
    const Where open { QStringLiteral("\"item_id\" = ? AND \"state\" IN ('pending', 'inflight', 'failed', 'conflict')"),
        { itemId } };
    // Read before the update, which changes the state the condition tests; afterwards nothing
    // would match. The returned entries therefore show their state from before the cancelling. The
    // item is not settled here, unlike in cancelUnsentOn().
    std::vector<SyncJournalData> entries = db.select<SyncJournalTable>(open, QStringLiteral("\"seq\" ASC"));
    SyncJournalCompanion cancel;
    cancel.state = toStoredText(SyncJournalState::Canceled);
    db.update<SyncJournalTable>(cancel, open);
    return entries;
}

int SyncJournalStore::cancelUnsentOn(DbConnection& db, const QString& itemId)
{
    const int cancelled = db.execute(
        QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = 'canceled' WHERE \"item_id\" = ? AND \"state\" IN ")
            + kJournalOpenStates,
        { itemId });
    // The update above leaves the item no open entry, so this marks it synced, even when nothing
    // was cancelled.
    settleJournalItemOn(db, itemId);
    return cancelled;
}

QCoro::Task<> SyncJournalStore::transaction(std::function<void(DbConnection&)> job)
{
    // The job is handed the connection, so it should be built from the static methods that take
    // one, which then commit or fail together.
    return m_database.transaction<void>(std::move(job));
}

} // namespace korvane
