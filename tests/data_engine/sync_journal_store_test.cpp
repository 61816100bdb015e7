/*
 * Checks how journal entries are stored as text and which of them count as open. The first tests
 * convert operations and states to text and back without needing rows. The last one fills the
 * journal through append() and then asks SyncJournalStore, on a connection lent by AppDatabase,
 * which of many items have open entries. The store works on the database it is given, so init()
 * creates the database first and cleanup() releases it last.
 */
#include "data_engine/app_database.h"
#include "data_engine/sync_journal_store.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <memory>

using namespace korvane;

// The outbox's typed values and the statements the pull and the conflicts share.
class SyncJournalStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<SyncJournalStore> m_journal;

    // Builds the operation id from the item id, so entries for different items have different
    // operation ids. State and item are set afterwards because the insert form takes only the
    // required columns; the state given here replaces the default "pending".
    qint64 append(const QString& itemId, SyncJournalState state)
    {
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QStringLiteral("op-") + itemId,
            .driveId = QStringLiteral("d1"),
            .opType = toStoredText(SyncJournalOp::UpdateContent),
            .createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000) });
        entry.itemId = itemId;
        entry.state = toStoredText(state);
        return test::runTask(m_journal->append(std::move(entry)));
    }

private Q_SLOTS:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
        m_journal = std::make_unique<SyncJournalStore>(*m_db);
    }
    void cleanup()
    {
        // The store was built on *m_db and must go before it.
        m_journal.reset();
        m_db.reset();
    }

    // The texts are those databases of earlier versions hold: each reads back as its value.
    void storedTexts_data()
    {
        // The enum values travel as int, and isOp tells storedTexts() which enum to turn them back
        // into. The text also serves as the name of the data row.
        QTest::addColumn<bool>("isOp");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        const auto op = [](SyncJournalOp value, const char* text) {
            QTest::newRow(text) << true << int(value) << QString::fromLatin1(text);
        };
        const auto state = [](SyncJournalState value, const char* text) {
            QTest::newRow(text) << false << int(value) << QString::fromLatin1(text);
        };
        op(SyncJournalOp::CreateFolder, "create_folder");
        op(SyncJournalOp::Rename, "rename");
        op(SyncJournalOp::Move, "move");
        op(SyncJournalOp::Trash, "trash");
        op(SyncJournalOp::Delete, "delete");
        op(SyncJournalOp::UpdateContent, "update_content");
        op(SyncJournalOp::CreateFork, "create_fork");
        state(SyncJournalState::Pending, "pending");
        state(SyncJournalState::Inflight, "inflight");
        state(SyncJournalState::Done, "done");
        state(SyncJournalState::Failed, "failed");
        state(SyncJournalState::Conflict, "conflict");
        state(SyncJournalState::Canceled, "canceled");
    }
    void storedTexts()
    {
        QFETCH(bool, isOp);
        QFETCH(int, value);
        QFETCH(QString, text);
        if (isOp) {
            QCOMPARE(toStoredText(SyncJournalOp(value)), text);
            QCOMPARE(syncJournalOpFromText(text), std::optional(SyncJournalOp(value)));
            // The two sets of texts do not overlap: an operation's text read as a state gives no
            // value, and the same holds the other way round below.
            QCOMPARE(syncJournalStateFromText(text), std::nullopt);
        } else {
            QCOMPARE(toStoredText(SyncJournalState(value)), text);
            QCOMPARE(syncJournalStateFromText(text), std::optional(SyncJournalState(value)));
            QCOMPARE(syncJournalOpFromText(text), std::nullopt);
        }
    }

    // A text this version does not know (a newer writer's, or a changed case) is no value.
    void unknownTextsHaveNoValue()
    {
        // A null string is included, so an empty column is also read as no value and not as the
        // first enum value.
        for (const QString& text : { QStringLiteral("upload"), QStringLiteral("Pending"), QString() }) {
            QCOMPARE(syncJournalOpFromText(text), std::nullopt);
            QCOMPARE(syncJournalStateFromText(text), std::nullopt);
        }
    }

    // The pull asks about a whole page at once: the ids go in chunks of bound values, and
    // an item on either side of a chunk's edge is found; closed entries do not count.
    void openEntriesAreFoundAcrossChunks()
    {
        // With chunks of 500, i0 to i499 form the first, i500 to i999 the second, and the last
        // holds the 201 ids from i1000 to i1200. The entries below sit at the first id, on both
        // sides of the first edge and at the very last id.
        QStringList ids;
        for (int i = 0; i < 1201; ++i)
            ids << QStringLiteral("i%1").arg(i);
        append(QStringLiteral("i0"), SyncJournalState::Pending);
        append(QStringLiteral("i499"), SyncJournalState::Inflight);
        // Failed counts as open, like Pending and Inflight; Done, Conflict and Canceled do not.
        append(QStringLiteral("i500"), SyncJournalState::Failed);
        append(QStringLiteral("i1200"), SyncJournalState::Pending);
        append(QStringLiteral("i3"), SyncJournalState::Done);
        append(QStringLiteral("i4"), SyncJournalState::Conflict);
        append(QStringLiteral("i5"), SyncJournalState::Canceled);
        // Open, but not among the ids asked about, so it must not be in the answer.
        append(QStringLiteral("elsewhere"), SyncJournalState::Pending);
        // The function takes a connection and not the store, so it can run inside a larger piece
        // of database work. The list is captured by copy, which gives the task its own ids
        // wherever it runs.
        std::function<QSet<QString>(DbConnection&)> read
            = [ids](DbConnection& db) { return SyncJournalStore::withOpenEntriesOn(db, ids); };
        const QSet<QString> open = test::runTask(m_db->run<QSet<QString>>(std::move(read)));
        QCOMPARE(open, (QSet<QString> { "i0", "i499", "i500", "i1200" }));
    }
};

KORVANE_TEST(SyncJournalStoreTest)
#include "sync_journal_store_test.moc"
