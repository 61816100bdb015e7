#include "core/common/clock.h"
#include "data_engine/account_state_store.h"
#include "data_engine/account_tables.h"
#include "data_engine/app_database.h"
#include "data_engine/local_data_store.h"
#include "data_engine/pinned_item_store.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

namespace {

const QString kOwnerA = QStringLiteral("u-a");
const QString kOwnerB = QStringLiteral("u-b");

// One row in every per-account table and in the download cache, through plain SQL: every
// kind of value (text with quotes and accents, NULL, integer, boolean, date-time), and
// a journal and pins with gaps in their numbers, as deleted rows leave.
void writeAccountRows(RawDb& raw, const QString& tag)
{
    const QString item = QStringLiteral("i-") + tag;
    raw.exec(QStringLiteral("INSERT INTO drive_items (id, drive_id, parent_id, name, kind, size_bytes, mime_type, "
                            "content_hash, current_version, scan_status, dlp_status, created_at, updated_at, "
                            "remote_seq, sync_status, local_dirty, is_trashed) VALUES ('%1', 'd-shared', 'root', "
                            "'l''été \"%2\".txt', 'file', 12, 'text/plain', 'h1', 3, NULL, NULL, 1700000000, "
                            "1700000001, 5, 'pending', 1, 0)")
                 .arg(item, tag));
    raw.exec(QStringLiteral("INSERT INTO sync_states VALUES ('d-shared', 42, 1, 1700000002, 'idle')"));
    for (const char* state : { "done", "pending" })
        raw.exec(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, item_id, op_type, payload, state, "
                                "attempts, created_at) VALUES ('op-%1-%2', 'd-shared', '%1', 'update_content', "
                                "'{\"localPath\":\"/home/%2/contrat.txt\"}', '%3', 0, 1700000003)")
                     .arg(item, tag, QLatin1String(state)));
    raw.exec(QStringLiteral("DELETE FROM sync_journal WHERE state = 'done'"));
    raw.exec(QStringLiteral("INSERT INTO remote_snapshots VALUES ('%1', '', 5, 'root', 'contrat.txt', 1700000004)")
                 .arg(item));
    raw.exec(QStringLiteral("INSERT INTO conflict_records (item_id, kind, local_journal_seq, remote_seq, resolution, "
                            "created_at) VALUES ('%1', 'update_update', 2, 5, 'pending', 1700000005)")
                 .arg(item));
    raw.exec(QStringLiteral("INSERT INTO upload_queue VALUES ('t-%1', 'd-shared', 'root', 'bilan.txt', "
                            "'/home/%1/bilan.txt', 100, 40, 'queued', 0, 1, 'session-%1', NULL, NULL, 1700000006, "
                            "'rename')")
                 .arg(tag));
    // Pins of the same second are ordered by row id: a gap shows whether it comes back.
    raw.exec(QStringLiteral("INSERT INTO pinned_items VALUES ('%1-old', 'd-shared', 1, 1700000007)").arg(item));
    raw.exec(QStringLiteral("INSERT INTO pinned_items VALUES ('%1', 'd-shared', 0, 1700000007)").arg(item));
    raw.exec(QStringLiteral("DELETE FROM pinned_items WHERE item_id = '%1-old'").arg(item));
    raw.exec(QStringLiteral("INSERT INTO hydration_states (item_id, state) VALUES ('%1-child', 'hydrating')").arg(item));
    raw.exec(QStringLiteral("INSERT OR REPLACE INTO cached_files VALUES ('%1', '/cache/%1', 12, 'h1', 1, 0, "
                            "1700000008)")
                 .arg(item));
}

// Every row of the per-account tables with its row id, each value quoted as SQL shows
// it, so that a value coming back as another type (text for an integer) differs.
QMap<QString, QStringList> accountRows(RawDb& raw)
{
    QMap<QString, QStringList> rows;
    for (const TableSchema* schema : account_tables::perAccountTables()) {
        QStringList values { QStringLiteral("quote(rowid)") };
        for (const ColumnInfo& column : schema->columns)
            values << QStringLiteral("quote(%1)").arg(quoteIdentifier(column.sqlName));
        rows.insert(QString::fromLatin1(schema->sqlName),
            raw.column(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                           .arg(values.join(QStringLiteral(" || '|' || ")), quoteIdentifier(schema->sqlName))));
    }
    return rows;
}

qint64 accountRowCount(RawDb& raw)
{
    qint64 count = 0;
    for (const TableSchema* schema : account_tables::perAccountTables())
        count += raw.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(schema->sqlName)));
    return count;
}

QStringList pinnedIds(const LiveQuery<std::vector<PinnedItemRow>>& live)
{
    QStringList ids;
    for (const PinnedItemRow& row : live.value())
        ids << row.itemId;
    return ids;
}

} // namespace

// Two accounts signing in by turns on one machine, on a real file: each finds what it
// left, exactly, and nothing of the other's.
class AccountStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachAccountFindsOnlyWhatItLeft()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        AppDatabase db(path);
        AccountStateStore accounts(db);
        // A new file belongs to no one until the first sign-in.
        QCOMPARE(test::runTask(accounts.owner()), std::nullopt);
        QVERIFY(!test::runTask(accounts.takeUp(kOwnerA)));
        RawDb raw(path);
        writeAccountRows(raw, QStringLiteral("a"));
        const QMap<QString, QStringList> leftByA = accountRows(raw);
        ManualClock clock;
        PinnedItemStore pins(db, clock);
        const auto pinned = pins.watchPinned();
        QVERIFY(test::waitUntil([&] { return pinned->hasValue(); }));
        QCOMPARE(pinnedIds(*pinned), QStringList { "i-a" });

        // A session whose user has no id could never be told apart: refused, nothing moves.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, test::runTask(accounts.takeUp(QString())));
        QCOMPARE(test::runTask(accounts.owner()), kOwnerA);
        QCOMPARE(accountRows(raw), leftByA);

        QVERIFY(test::runTask(accounts.takeUp(kOwnerB)));
        QCOMPARE(accountRowCount(raw), 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM cached_files")), 1);
        QVERIFY(test::waitUntil([&] { return pinnedIds(*pinned).isEmpty(); }));
        // The outbox never hands out a number again, whoever it was given to.
        const qint64 seqOfB = test::runTask(db.appendJournal(SyncJournalCompanion::insert({ .opId = "op-b",
            .driveId = "d-shared",
            .opType = "rename",
            .createdAt = clock.nowUtc() })));
        QVERIFY(seqOfB > 2);
        test::runTask(pins.pin(QStringLiteral("i-b"), QStringLiteral("d-shared"), true));
        QVERIFY(test::waitUntil([&] { return pinnedIds(*pinned) == QStringList { "i-b" }; }));
        const QMap<QString, QStringList> leftByB = accountRows(raw);

        QVERIFY(test::runTask(accounts.takeUp(kOwnerA)));
        QCOMPARE(accountRows(raw), leftByA);
        QVERIFY(test::waitUntil([&] { return pinnedIds(*pinned) == QStringList { "i-a" }; }));
        QCOMPARE(test::runTask(accounts.owner()), kOwnerA);

        QVERIFY(test::runTask(accounts.takeUp(kOwnerB)));
        QCOMPARE(accountRows(raw), leftByB);
        // The same account again: nothing to do.
        QVERIFY(!test::runTask(accounts.takeUp(kOwnerB)));
        QCOMPARE(accountRows(raw), leftByB);
        QCOMPARE(raw.column(QStringLiteral("SELECT DISTINCT owner_id FROM parked_rows")), QStringList { kOwnerA });
    }

    // A version 7 file records no owner: its rows are the first signed-in account's, kept
    // as they are, and set aside for it when another account signs in.
    void upgradeFromVersion7GivesTheRowsToTheFirstAccount()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        test::createVersion7(path);
        QMap<QString, QStringList> leftBeforeUpgrade;
        {
            RawDb raw(path);
            writeAccountRows(raw, QStringLiteral("a"));
            leftBeforeUpgrade = accountRows(raw);
        }
        AppDatabase db(path);
        AccountStateStore accounts(db);
        QCOMPARE(test::runTask(accounts.owner()), std::nullopt);
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
        QCOMPARE(accountRows(raw), leftBeforeUpgrade);

        QVERIFY(!test::runTask(accounts.takeUp(kOwnerA)));
        QCOMPARE(accountRows(raw), leftBeforeUpgrade);
        QVERIFY(test::runTask(accounts.takeUp(kOwnerB)));
        QCOMPARE(accountRowCount(raw), 0);
        QVERIFY(test::runTask(accounts.takeUp(kOwnerA)));
        QCOMPARE(accountRows(raw), leftBeforeUpgrade);
    }

    // The purge empties the database, what other accounts set aside included, and counts
    // their unsent work in what it asks the user to agree to.
    void purgeTakesWhatOtherAccountsLeft()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        AppDatabase db(path);
        AccountStateStore accounts(db);
        test::runTask(accounts.takeUp(kOwnerA));
        RawDb raw(path);
        writeAccountRows(raw, QStringLiteral("a"));
        test::runTask(accounts.takeUp(kOwnerB));
        writeAccountRows(raw, QStringLiteral("b"));

        LocalDataStore store(db);
        const UnsentLocalWorkCounts unsent = test::runTask(store.unsentWork());
        QCOMPARE(unsent.unpushedEdits, 2);
        QCOMPARE(unsent.queuedUploads, 2);
        const qint64 parked = raw.scalar(QStringLiteral("SELECT COUNT(*) FROM parked_rows"));
        QCOMPARE(parked, 8);
        const std::optional<qint64> deleted
            = test::runTask(store.emptyAll([](const UnsentLocalWorkCounts&) { return true; }));
        // B's eight rows, the two cached copies and A's eight rows set aside.
        QCOMPARE(deleted, std::optional<qint64>(18));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM parked_rows")), 0);
        QCOMPARE(accountRowCount(raw), 0);
    }
};

KORVANE_TEST(AccountStateTest)
#include "account_state_test.moc"
