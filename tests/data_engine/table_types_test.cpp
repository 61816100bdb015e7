/*
 * Checks how table rows are described, validated, written and read back, using both AppDatabase
 * and a RawDb connection that sees the stored values directly. minimalItem() gives a companion
 * with just the required columns, and the tests change it to make absent, null or unusual values.
 * An absent value means "leave to the default or the stored value" while a null is a value of its
 * own, and many of the checks rest on that difference. Text storage is compared with what SQLite
 * produces for the same input, through hexAsSqliteConvertsIt().
 */
#include "data_engine/app_database.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <sqlite3.h>

using namespace korvane;
using korvane::test::RawDb;

namespace {
// The 789 milliseconds are there to be lost: stored times keep whole seconds, so this value reads
// back as 1'700'000'000'000.
const QDateTime kCreated = QDateTime::fromMSecsSinceEpoch(1'700'000'000'789);
// A whole second, so it reads back equal to itself.
const QDateTime kUpdated = QDateTime::fromSecsSinceEpoch(1'700'000'100);

// How SQLite itself stores a text handed over as UTF-16, in hex.
QString hexAsSqliteConvertsIt(const QString& text)
{
    // A separate database in memory, so the result depends on none of the code under test.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT hex(?)", -1, &statement, nullptr);
    // The length is in bytes, two for each UTF-16 unit, and is passed explicitly so that a zero
    // character inside the text does not end it. For "a.txt" the result is 612E747874.
    sqlite3_bind_text16(statement, 1, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    // The column text belongs to the statement and is gone after finalize, so it is copied into
    // the QString first.
    const QString hex = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return hex;
}

// Sets exactly the six columns that an insert cannot do without. integrityCheck() takes them away
// one by one or all together, and jsonAndTextForms() counts them.
DriveItemsCompanion minimalItem(const QString& id)
{
    return DriveItemsCompanion::insert({ .id = id,
        .driveId = QStringLiteral("d1"),
        .name = QStringLiteral("a.txt"),
        .kind = QStringLiteral("file"),
        .createdAt = kCreated,
        .updatedAt = kUpdated });
}
} // namespace

// Row types, partial rows and the integrity check, on a real database file.
class TableTypesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("db-%1.sqlite").arg(QTest::currentTestFunction()));
        // Rows of a data-driven test share one function name and so one file. Removing it keeps
        // each data row from finding what the one before it wrote.
        QFile::remove(m_path);
        m_db = std::make_unique<AppDatabase>(m_path);
    }
    void cleanup() { m_db.reset(); }

    void insertFormDefaults()
    {
        test::runTask(m_db->upsertItem(minimalItem(QStringLiteral("i1"))));
        const auto row = test::runTask(m_db->findItem(QStringLiteral("i1")));
        QVERIFY(row);
        // From here on the values come from the defaults that apply to absent columns, since
        // minimalItem() sets none of them.
        QCOMPARE(row->sizeBytes, 0);
        QCOMPARE(row->currentVersion, 1);
        QCOMPARE(row->syncStatus, QStringLiteral("synced"));
        QCOMPARE(row->localDirty, false);
        QCOMPARE(row->isTrashed, false);
        QVERIFY(!row->parentId && !row->mimeType && !row->contentHash && !row->scanStatus && !row->dlpStatus
            && !row->remoteSeq);
        // Date-times keep whole seconds only.
        QCOMPARE(row->createdAt.toMSecsSinceEpoch(), 1'700'000'000'000);
        QCOMPARE(row->updatedAt, kUpdated);

        // The journal number is assigned by the database and returned by the append; the row read
        // back must carry the same one.
        const auto journalSeq
            = test::runTask(m_db->appendJournal(SyncJournalCompanion::insert({ .opId = QStringLiteral("op"),
                .driveId = QStringLiteral("d1"),
                .opType = QStringLiteral("rename"),
                .createdAt = kUpdated })));
        // An empty condition matches any row, which is enough here because the new file holds a
        // single entry.
        const auto entry = test::runTask(m_db->run<std::optional<SyncJournalData>>(
            [](DbConnection& c) { return c.selectOne<SyncJournalTable>({}); }));
        QCOMPARE(entry->seq, journalSeq);
        QCOMPARE(entry->payload, QStringLiteral("{}"));
        QCOMPARE(entry->state, QStringLiteral("pending"));
        QCOMPARE(entry->attempts, 0);
        QVERIFY(!entry->itemId && !entry->lastError && !entry->nextTryAt);
    }

    void integrityCheck_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");
        const QString required = QStringLiteral("This value was required, but isn't present");
        const QString notNull = QStringLiteral(
            "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
        QTest::newRow("insert without driveId") << true << 0 << QStringList { "driveId: " + required };
        QTest::newRow("insert with null name") << true << 1 << QStringList { "name: " + notNull };
        // The failures are listed in column order, one for each required column. Columns with a
        // default or that may be null are not reported.
        QTest::newRow("insert of nothing")
            << true << 2
            << QStringList { "id: " + required, "driveId: " + required, "name: " + required, "kind: " + required,
                   "createdAt: " + required, "updatedAt: " + required };
        // In an update an absent column is fine, as it is simply not changed, so only the explicit
        // null is a failure.
        QTest::newRow("update with null sizeBytes") << false << 3 << QStringList { "sizeBytes: " + notNull };
        QTest::newRow("update with null parentId") << false << 4 << QStringList {};
    }

    void integrityCheck()
    {
        QFETCH(bool, inserting);
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        // The variants change this complete row or replace it with an empty companion, where every
        // value is absent. Variants 3 and 4 then set one column to null.
        DriveItemsCompanion row = minimalItem(QStringLiteral("i1"));
        if (variant == 0)
            row.driveId = Value<QString>::absent();
        if (variant == 1)
            row.name = std::nullopt;
        if (variant == 2)
            row = DriveItemsCompanion();
        if (variant == 3) {
            row = DriveItemsCompanion();
            row.sizeBytes = std::nullopt;
        }
        if (variant == 4) {
            row = DriveItemsCompanion();
            row.parentId = std::nullopt;
        }
        QCOMPARE(DriveItemsTable::integrityFailures(row, inserting), expected);
        // The update variants end here: their rows lack the required columns and are not meant to
        // be inserted.
        if (!inserting || expected.isEmpty())
            return;
        try {
            test::runTask(m_db->upsertItem(row));
            QFAIL("the write was not refused");
        } catch (const InvalidDataError& error) {
            // The write runs the same check and its exception carries the same list.
            QCOMPARE(error.failures(), expected);
        }
        RawDb raw(m_path);
        // The refusal comes before anything reaches the table.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);
    }

    void booleansAndChecks()
    {
        DriveItemsCompanion row = minimalItem(QStringLiteral("i1"));
        row.localDirty = true;
        // The row must exist for the checks below, because an UPDATE that meets no row breaks no
        // constraint.
        test::runTask(m_db->upsertItem(row));
        RawDb raw(m_path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT local_dirty FROM drive_items")), 1);
        // Stored as seconds, without the 789 milliseconds of kCreated.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT created_at FROM drive_items")), 1'700'000'000);
        // SQLite has no boolean type, so the table itself limits the column to 0 and 1; the error
        // text names the CHECK that failed.
        QVERIFY(raw.tryExec(QStringLiteral("UPDATE drive_items SET is_trashed = 2")).contains("CHECK"));
        QVERIFY(raw.tryExec(QStringLiteral("UPDATE drive_items SET local_dirty = 2")).contains("CHECK"));
        // Read back through a plain SQL row: stored 1 reads as true.
        const auto read = test::runTask(m_db->findItem(QStringLiteral("i1")));
        QCOMPARE(read->localDirty, true);
    }

    // Texts are stored exactly as SQLite's own conversion of the UTF-16 text stores them,
    // also when a shorter text follows a longer one through the same cached statement.
    void textsAreStoredAsSqliteConvertsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("a.txt");
        QTest::newRow("accents") << QStringLiteral("Été à Noël.docx");
        QTest::newRow("pair") << QStringLiteral("photo \U0001F600.jpg");
        QTest::newRow("nul inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        // Half of a surrogate pair is not valid UTF-16. Taking the expected bytes from SQLite
        // means no replacement has to be fixed here.
        QTest::newRow("lone surrogate") << QString(QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"));
        QTest::newRow("leading mark") << QString(QChar(0xFEFF) + QStringLiteral("bom.txt"));
        // A null QString in a required column: the write has to take it as an empty text and not
        // as NULL.
        QTest::newRow("empty") << QString();
    }
    void textsAreStoredAsSqliteConvertsThem()
    {
        QFETCH(QString, text);
        DriveItemsCompanion longer = minimalItem(QStringLiteral("longer"));
        // The same text with 3,000 letters added goes first. If the second write kept any of the
        // earlier bytes or the earlier length, the stored hex would show it.
        longer.name = QString(text + QString(3000, QLatin1Char('z')));
        test::runTask(m_db->upsertItem(longer));
        DriveItemsCompanion item = minimalItem(QStringLiteral("i1"));
        item.name = text;
        test::runTask(m_db->upsertItem(item));

        RawDb raw(m_path);
        QCOMPARE(raw.column(QStringLiteral("SELECT hex(name) FROM drive_items WHERE id = 'i1'")),
            QStringList { hexAsSqliteConvertsIt(text) });
        QCOMPARE(raw.column(QStringLiteral("SELECT hex(name) FROM drive_items WHERE id = 'longer'")),
            QStringList { hexAsSqliteConvertsIt(*longer.name.value()) });
    }

    void emptyUpdateRunsNothing()
    {
        // The companion has no value to set, and an UPDATE without assignments is not valid SQL.
        // The call has to return 0 although the condition would match every row.
        const int changed = test::runTask(m_db->run<int>([](DbConnection& c) {
            return c.update<DriveItemsTable>(DriveItemsCompanion(), { QStringLiteral("1 = 1"), {} });
        }));
        QCOMPARE(changed, 0);
    }

    void nullInNotNullColumnIsAReadError()
    {
        test::runTask(m_db->upsertItem(minimalItem(QStringLiteral("i1"))));
        {
            RawDb raw(m_path);
            // CREATE TABLE AS copies the columns in their order and the rows, but not the
            // constraints. That allows the NULL which drive_items itself would refuse.
            raw.exec(QStringLiteral("CREATE TABLE loose AS SELECT * FROM drive_items"));
            raw.exec(QStringLiteral("UPDATE loose SET name = NULL"));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, test::runTask(m_db->run<int>([](DbConnection& c) {
            int count = 0;
            c.query(QStringLiteral("SELECT * FROM loose"), {}, [&](Statement& s) {
                // The exception starts in this callback and has to pass through the query and the
                // task to reach the caller.
                DriveItemsTable::readRow(s.handle());
                ++count;
            });
            return count;
        })));
    }

    void jsonAndTextForms()
    {
        // Filled in by hand and never stored, so currentVersion is the 0 of the plain struct and
        // not the 1 an insert gives, and createdAt keeps its milliseconds in the JSON.
        DriveItemRow row;
        row.id = QStringLiteral("i1");
        row.driveId = QStringLiteral("d1");
        row.name = QStringLiteral("n");
        row.kind = QStringLiteral("file");
        row.createdAt = kCreated;
        row.updatedAt = kUpdated;
        row.syncStatus = QStringLiteral("synced");
        row.remoteSeq = 7;
        QCOMPARE(row.toJson(),
            QByteArray(R"({"id":"i1","driveId":"d1","parentId":null,"name":"n","kind":"file","sizeBytes":0,)"
                       R"("mimeType":null,"contentHash":null,"currentVersion":0,"scanStatus":null,)"
                       R"("dlpStatus":null,"createdAt":1700000000789,"updatedAt":1700000100000,"remoteSeq":7,)"
                       R"("syncStatus":"synced","localDirty":false,"isTrashed":false})"));
        QVERIFY(row.toString().startsWith(QStringLiteral("DriveItemRow(id: i1, driveId: d1, parentId: null, ")));
        QVERIFY(row.toString().endsWith(QStringLiteral("localDirty: false, isTrashed: false)")));

        // The column map leaves out null optional fields.
        const ColumnMap columns = row.toColumns();
        // Of the 17 columns the five null ones drop out: parentId, mimeType, contentHash,
        // scanStatus and dlpStatus. remoteSeq may be null too but is set to 7, so it stays.
        QCOMPARE(columns.size(), std::size_t(12));
        QCOMPARE(columns.front().first, QStringLiteral("id"));

        DriveItemRow same = row;
        QVERIFY(same == row && qHash(same) == qHash(row));
        // One changed field is enough to make two rows unequal.
        same.localDirty = true;
        QVERIFY(!(same == row));

        const auto companion = minimalItem(QStringLiteral("i1"));
        QVERIFY(companion.toString().startsWith(QStringLiteral("DriveItemsCompanion(id: i1, driveId: d1, "
                                                               "parentId: absent, ")));
        QVERIFY(companion.toString().endsWith(QStringLiteral("isTrashed: absent, rowid: absent)")));
        // Only the six values that were set become columns; absent ones are left out, though the
        // text form above still names them.
        QCOMPARE(companion.toColumns().size(), std::size_t(6));
    }

    void tableDescriptions()
    {
        QCOMPARE(m_db->driveItems().actualTableName(), QStringLiteral("drive_items"));
        const auto excluded = m_db->driveItems().createAlias(QStringLiteral("excluded"));
        QCOMPARE(excluded.aliasedName(), QStringLiteral("excluded"));
        // The alias is part of a table's identity: the aliased table differs from the plain one,
        // but two aliases with the same name are equal.
        QVERIFY(!(excluded == m_db->driveItems()));
        QVERIFY(excluded == m_db->driveItems().createAlias(QStringLiteral("excluded")));
        QCOMPARE(m_db->localMirrorJournal().schema().primaryKey.size(), std::size_t(2));
        QCOMPARE(QString::fromLatin1(m_db->conflictRecords().schema().rowTypeName), QStringLiteral("ConflictRow"));
    }

    void autoIncrementNeverReusesNumbers()
    {
        auto entry = SyncJournalCompanion::insert({ .opId = QStringLiteral("a"),
            .driveId = QStringLiteral("d"),
            .opType = QStringLiteral("rename"),
            .createdAt = kUpdated });
        const qint64 first = test::runTask(m_db->appendJournal(entry));
        // The table has to be empty for the comparison to mean something. Without AUTOINCREMENT
        // SQLite takes the highest number present plus one, so an emptied table would start at 1
        // again and the second number would equal the first.
        test::runTask(m_db->run<int>([](DbConnection& c) { return c.deleteWhere<SyncJournalTable>({}); }));
        // The same entry can be appended again, operation id included, because its first row is
        // gone.
        const qint64 second = test::runTask(m_db->appendJournal(entry));
        QVERIFY(second > first);
    }
};

KORVANE_TEST(TableTypesTest)
#include "table_types_test.moc"
