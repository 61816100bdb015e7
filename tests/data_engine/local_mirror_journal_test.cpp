/*
 * Checks the journal that ties each path of the local mirror to a drive item and to the file's
 * size, time and hash at the last sync. Each test takes a store over a fresh SQLite file, fills it
 * with record or importLegacyMappings, runs one operation and reads the entries back. The path
 * rules are handed to the store, so Windows and POSIX paths are both tested on whatever system
 * runs the tests. The larger table writes its paths as neutral shapes, which mirrorPath turns into
 * real ones for each rule set. Moves are also followed into the outbox, where unsent content
 * updates name the file they will read.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/local_mirror_paths.h"
#include "database_fixture.h"
#include "platform_adapter/path_rules.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>
#include <algorithm>

using namespace korvane;
using korvane::test::RawDb;

namespace {

// Any name other than "windows" gives the POSIX rules.
const PathRules& mirrorRules(const QString& name)
{
    return name == QLatin1String("windows") ? PathRules::windows() : PathRules::posix();
}

// A path of the sync folder written once for both rule sets: "@" is the sync folder,
// "|" the separator and "~" the other system's separator, an ordinary character here.
QString mirrorPath(const QString& rules, QString shape)
{
    const bool windows = rules == QLatin1String("windows");
    // For example "@|a~b.txt" ends in \a/b.txt under the Windows rules and in /a\b.txt under the
    // POSIX ones. Either way it is one name directly in the sync folder, not a file in folder a.
    shape.replace(QLatin1Char('|'), windows ? QLatin1Char('\\') : QLatin1Char('/'));
    shape.replace(QLatin1Char('~'), windows ? QLatin1Char('/') : QLatin1Char('\\'));
    shape.replace(
        QLatin1Char('@'), windows ? QStringLiteral("C:\\Users\\lea\\Korvane") : QStringLiteral("/home/lea/Korvane"));
    return shape;
}

// "path=item" for every entry of the drive, sorted: the item shows where an entry came from.
QStringList journalContents(const std::vector<LocalMirrorRow>& rows)
{
    QStringList list;
    for (const LocalMirrorRow& row : rows)
        list << row.localPath + QLatin1Char('=') + row.itemId;
    // Sorting makes the comparison independent of the order in which the store returns its rows;
    // the expected lists are put in the same order.
    list.sort();
    return list;
}

} // namespace

class LocalMirrorJournalTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<AppDatabase> m_db;
    ManualClock m_clock;

    // Hands out a new store over the shared database; what it records lives in the file. Tests
    // keep it as a local variable, so it is gone before cleanup destroys the database. Without an
    // argument it follows the rules of the system the test runs on.
    LocalMirrorJournalStore store(const PathRules& rules = PathRules::native())
    {
        return LocalMirrorJournalStore(*m_db, m_clock, rules);
    }

private Q_SLOTS:
    void init()
    {
        // The row's tag is part of the name, so every data row has its own file; a test without
        // data has an empty tag and ends in "-.sqlite". The tag is filled in last, so the % in a
        // tag such as "remove a name with %" is not taken for a place marker.
        m_path = m_dir.filePath(
            QStringLiteral("%1-%2.sqlite")
                .arg(QString::fromLatin1(QTest::currentTestFunction()))
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        QFile::remove(m_path);
        // Nothing is read here to create the file, so a test that uses RawDb has to run a store
        // task first, as those below do.
        m_db = std::make_unique<AppDatabase>(m_path);
    }
    void cleanup() { m_db.reset(); }

    // Windows-shaped paths as pure text: the separators a move leaves behind.
    void windowsRekeyJoinsOnOneSeparator_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("oldPath");
        QTest::addColumn<QString>("newPath");
        QTest::addColumn<QString>("expected");
        // The part after the old path, b\c.txt, is kept and put behind the new one.
        QTest::newRow("plain") << "R\\a\\b\\c.txt"
                               << "R\\a"
                               << "R\\z"
                               << "R\\z\\b\\c.txt";
        // The old path brings its own separator, so only "b" is left over and the joining
        // separator has to be added again.
        QTest::newRow("old with separator") << "R\\a\\b"
                                            << "R\\a\\"
                                            << "R\\z"
                                            << "R\\z\\b";
        // Here the new path brings the separator, and adding another would give R\z\\b.
        QTest::newRow("new with separator") << "R\\a\\b"
                                            << "R\\a"
                                            << "R\\z\\"
                                            << "R\\z\\b";
        // With nothing left over, the result is the new path alone, with no separator at its end.
        QTest::newRow("the folder itself") << "R\\a"
                                           << "R\\a"
                                           << "R\\z"
                                           << "R\\z";
        QTest::newRow("drive root") << "C:\\a\\b"
                                    << "C:\\a"
                                    << "D:\\"
                                    << "D:\\b";
        // The reverse case: the separator belongs to the old root and goes away with it, so one
        // has to be put between D:\x and b.
        QTest::newRow("out of a drive root") << "C:\\b"
                                             << "C:\\"
                                             << "D:\\x"
                                             << "D:\\x\\b";
    }
    void windowsRekeyJoinsOnOneSeparator()
    {
        QFETCH(QString, entry);
        QFETCH(QString, oldPath);
        QFETCH(QString, newPath);
        QFETCH(QString, expected);
        const PathRules& windows = PathRules::windows();
        // Re-keying is meant for entries inside the old path, so each row first proves that its
        // entry is. The row for the folder itself shows that a path belongs to its own subtree.
        QVERIFY(LocalMirrorPaths::inSubtree(windows, entry, oldPath));
        QCOMPARE(LocalMirrorPaths::rekeyed(windows, entry, oldPath, newPath), expected);
    }

    // Subtree removal and re-keying on a real file, with Windows and with this system's
    // path rules: siblings that share a prefix, letter case, the other system's
    // separator, LIKE wildcards in names and other drives are never touched.
    void subtreeOperations_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("entries"); // of drive d1; each entry's item is its path shape
        QTest::addColumn<QString>("operation"); // "remove" or "rekey"
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("newPath");
        // The count removeSubtree returns. The rekey rows carry 0 as a filler, since nothing
        // compares it there.
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("expected"); // "path=item" shapes after the operation

        // Around folder a: the folder itself, two files below it at different depths, a sibling
        // with the same beginning, a folder that differs only in case, and a name holding the
        // other system's separator. Only the first three belong to a.
        const QStringList mixed { "@|a", "@|a|b.txt", "@|a|c|d.txt", "@|ab.txt", "@|A|b.txt", "@|a~b.txt" };
        // Used as a LIKE pattern, "a%" would also match ab, a_ and aX, and "a_" would match ab, a%
        // and aX. The rows below therefore fail if a name gets into a pattern unescaped.
        const QStringList wildcards { "@|a%", "@|a%|x", "@|ab|x", "@|a_", "@|a_|x", "@|aX|x" };
        for (const QString& rules : { QStringLiteral("windows"), QStringLiteral("posix") }) {
            // The name is passed as an argument and not as the format, so a % in it is harmless.
            // The row is returned by reference because the values are streamed into it by the
            // caller.
            const auto row
                = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", qPrintable(rules), name); };
            // The three removed are a, a|b.txt and a|c|d.txt. The folder A stays even under the
            // Windows rules: entries are compared letter for letter.
            row("remove a folder") << rules << mixed << "remove"
                                   << "@|a"
                                   << "" << 3
                                   << QStringList { "@|A|b.txt=@|A|b.txt", "@|a~b.txt=@|a~b.txt", "@|ab.txt=@|ab.txt" };
            // A trailing separator narrows the subtree: the entry "@|a" itself does not begin with
            // "@|a|" and stays, while the other two go.
            row("remove with a trailing separator") << rules << QStringList { "@|a", "@|a|", "@|a|b.txt" } << "remove"
                                                    << "@|a|"
                                                    << "" << 2 << QStringList { "@|a=@|a" };
            // A path that matches nothing is no error; it reports 0 and leaves all six entries.
            row("remove a path without entries")
                << rules << mixed << "remove"
                << "@|x"
                << "" << 0
                << QStringList { "@|A|b.txt=@|A|b.txt", "@|a=@|a", "@|a|b.txt=@|a|b.txt", "@|a|c|d.txt=@|a|c|d.txt",
                       "@|a~b.txt=@|a~b.txt", "@|ab.txt=@|ab.txt" };
            row("remove beyond ASCII") << rules
                                       << QStringList { "@|\u00e9", "@|\u00e9|\U0001F600.txt", "@|\u00e9|\u00fc|x",
                                              "@|\u00e9a" }
                                       << "remove"
                                       << "@|\u00e9"
                                       << "" << 3 << QStringList { "@|\u00e9a=@|\u00e9a" };
            row("remove a name with %") << rules << wildcards << "remove"
                                        << "@|a%"
                                        << "" << 2
                                        << QStringList { "@|aX|x=@|aX|x", "@|a_=@|a_", "@|a_|x=@|a_|x",
                                               "@|ab|x=@|ab|x" };
            row("remove a name with _") << rules << wildcards << "remove"
                                        << "@|a_"
                                        << "" << 2
                                        << QStringList { "@|a%=@|a%", "@|a%|x=@|a%|x", "@|aX|x=@|aX|x",
                                               "@|ab|x=@|ab|x" };
            // The item keeps the path shape an entry started with, so "@|z|b.txt=@|a|b.txt" reads
            // as: now under z, came from a.
            row("rekey a folder") << rules << mixed << "rekey"
                                  << "@|a"
                                  << "@|z" << 0
                                  << QStringList { "@|A|b.txt=@|A|b.txt", "@|a~b.txt=@|a~b.txt", "@|ab.txt=@|ab.txt",
                                         "@|z=@|a", "@|z|b.txt=@|a|b.txt", "@|z|c|d.txt=@|a|c|d.txt" };
            // As with removal, the trailing separator leaves the folder's own entry out: "@|a"
            // stays where it is while everything below moves to z.
            row("rekey from a trailing separator")
                << rules << QStringList { "@|a", "@|a|b", "@|a|b|c" } << "rekey"
                << "@|a|"
                << "@|z" << 0 << QStringList { "@|a=@|a", "@|z|b=@|a|b", "@|z|b|c=@|a|b|c" };
            // The result has one separator between z and b, not two.
            row("rekey to a trailing separator") << rules << QStringList { "@|a|b" } << "rekey"
                                                 << "@|a"
                                                 << "@|z|" << 0 << QStringList { "@|z|b=@|a|b" };
            // The moved entry wins where both folders have one: z and z|f.txt now carry the items
            // from a. z|g.txt has no counterpart in a and stays, so the target is merged into, not
            // emptied first.
            row("rekey onto existing entries")
                << rules << QStringList { "@|a", "@|a|f.txt", "@|z", "@|z|f.txt", "@|z|g.txt" } << "rekey"
                << "@|a"
                << "@|z" << 0 << QStringList { "@|z=@|a", "@|z|f.txt=@|a|f.txt", "@|z|g.txt=@|z|g.txt" };
            row("rekey a name with %") << rules << wildcards << "rekey"
                                       << "@|a%"
                                       << "@|m" << 0
                                       << QStringList { "@|aX|x=@|aX|x", "@|a_=@|a_", "@|a_|x=@|a_|x", "@|ab|x=@|ab|x",
                                              "@|m=@|a%", "@|m|x=@|a%|x" };
        }
    }
    void subtreeOperations()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, entries);
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, newPath);
        QFETCH(int, removed);
        QFETCH(QStringList, expected);

        LocalMirrorJournalStore journal = store(mirrorRules(rules));
        for (const QString& shape : entries) {
            const QString entryPath = mirrorPath(rules, shape);
            // The path doubles as the item id, which lets the expected lists name the origin of
            // each entry.
            test::runTask(journal.record(QStringLiteral("d1"), entryPath, entryPath, QStringLiteral("file"), 1, 2, {}));
            // The second drive gets the very same paths, so an operation that forgot to filter by
            // drive would change its number of entries.
            test::runTask(journal.record(QStringLiteral("d2"), entryPath, entryPath, QStringLiteral("file"), 1, 2, {}));
        }

        // Every operation text other than "remove" runs the rekey branch.
        if (operation == QLatin1String("remove")) {
            QCOMPARE(test::runTask(journal.removeSubtree(QStringLiteral("d1"), mirrorPath(rules, path))), removed);
        } else {
            test::runTask(
                journal.rekeySubtree(QStringLiteral("d1"), mirrorPath(rules, path), mirrorPath(rules, newPath)));
        }

        QStringList expectedContents;
        for (const QString& shape : expected) {
            // Cutting at the first "=" works because no shape in the table has one in its path.
            const qsizetype split = shape.indexOf(QLatin1Char('='));
            expectedContents << mirrorPath(rules, shape.left(split)) + QLatin1Char('=')
                    + mirrorPath(rules, shape.mid(split + 1));
        }
        // The shapes were sorted with "|" in them, and the real separators rank differently among
        // the letters: "\" falls between capitals and small letters, "/" before both. The order
        // has to be made anew from the finished paths.
        expectedContents.sort();
        QCOMPARE(journalContents(test::runTask(journal.allForDrive(QStringLiteral("d1")))), expectedContents);
        QCOMPARE(test::runTask(journal.allForDrive(QStringLiteral("d2"))).size(), std::size_t(entries.size()));
    }

    // A move keeps what the entries knew and stamps them with the time of the move.
    void rekeyKeepsTheBaseline()
    {
        LocalMirrorJournalStore journal = store(PathRules::windows());
        test::runTask(journal.record(QStringLiteral("d1"), QStringLiteral("R\\a"), QStringLiteral("folder-1"),
            QStringLiteral("folder"), 0, 5, {}));
        // Importing is how an unverified entry comes about; record would mark it verified. The
        // probe's 1234 and 99 are the values to find again after the move.
        test::runTask(journal.importLegacyMappings(QStringLiteral("d1"),
            { { QStringLiteral("R\\a\\b.txt"), QStringLiteral("file-1") } },
            [](const QString&) { return LocalPathProbe { .isFolder = false, .mtimeMs = 1234, .size = 99 }; }));
        test::runTask(journal.record(QStringLiteral("d1"), QStringLiteral("R\\a\\c.txt"), QStringLiteral("file-2"),
            QStringLiteral("file"), 7, 8, QStringLiteral("hash-2")));
        // Without this step the time of the move would equal that of the recording, and the check
        // of lastSyncAt would prove nothing.
        m_clock.advanceSecs(3600);

        test::runTask(journal.rekeySubtree(QStringLiteral("d1"), QStringLiteral("R\\a"), QStringLiteral("R\\z")));

        const auto moved = test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("R\\z\\b.txt")));
        QVERIFY(moved);
        QCOMPARE(moved->itemId, QStringLiteral("file-1"));
        QCOMPARE(moved->itemType, QStringLiteral("file"));
        QCOMPARE(moved->localSize, 99);
        QCOMPARE(moved->localMtimeMs, 1234);
        QVERIFY(!moved->serverContentHash);
        // Moving an entry does not verify it: the flag stays false here and true for c.txt below,
        // which came in through record.
        QCOMPARE(moved->baselineVerified, false);
        QCOMPARE(moved->lastSyncAt, m_clock.nowUtc());
        const auto hashed = test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("R\\z\\c.txt")));
        QCOMPARE(hashed->serverContentHash, std::optional<QString>(QStringLiteral("hash-2")));
        QCOMPARE(hashed->baselineVerified, true);
        // The folder's own entry moves along with its contents and is still a folder.
        QCOMPARE(test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("R\\z")))->itemType,
            QStringLiteral("folder"));
    }

    // A content update still to be sent reads its file at the path of its payload: a
    // move of that file or of a folder above it takes the update along, and one that
    // failed on the old path is due again at once. Sent ones, other files and other
    // drives stay as they were.
    void rekeyTakesUnsentContentUpdatesAlong()
    {
        LocalMirrorJournalStore journal = store(PathRules::posix());
        // Writes an outbox entry straight to the database and returns its sequence number, by
        // which the checks find it again after the move.
        const auto add = [this](const QString& drive, const QString& path, const QString& state) {
            SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QUuid::createUuid().toString(),
                .driveId = drive,
                .opType = QStringLiteral("update_content"),
                .createdAt = m_clock.nowUtc() });
            entry.itemId = QStringLiteral("f");
            // The second key is there to show that a re-keyed payload keeps whatever else it
            // holds.
            entry.payload = QString::fromUtf8(
                QJsonDocument(QJsonObject { { "localPath", path }, { "mimeType", "text/plain" } }).toJson());
            entry.state = state;
            // Ten minutes ahead for every entry, so that a cleared wait can be told from one that
            // was kept.
            entry.nextTryAt = m_clock.nowUtc().addSecs(600);
            return test::runTask(m_db->appendJournal(std::move(entry)));
        };
        const qint64 pending = add(QStringLiteral("d1"), QStringLiteral("/s/a/x.txt"), QStringLiteral("pending"));
        const qint64 failed = add(QStringLiteral("d1"), QStringLiteral("/s/a/b/y.txt"), QStringLiteral("failed"));
        const qint64 sent = add(QStringLiteral("d1"), QStringLiteral("/s/a/x.txt"), QStringLiteral("done"));
        // /s/ab begins with the same letters as /s/a but is not below it.
        const qint64 sibling = add(QStringLiteral("d1"), QStringLiteral("/s/ab/x.txt"), QStringLiteral("pending"));
        const qint64 otherDrive = add(QStringLiteral("d2"), QStringLiteral("/s/a/x.txt"), QStringLiteral("pending"));

        // No mirror entry was recorded in this test, so the outbox must be followed on its own
        // account and not by way of the journal rows that move.
        test::runTask(journal.rekeySubtree(QStringLiteral("d1"), QStringLiteral("/s/a"), QStringLiteral("/s/z")));

        const auto entries = test::runTask(m_db->run<std::vector<SyncJournalData>>(
            [](DbConnection& db) { return db.select<SyncJournalTable>({}, QStringLiteral("\"seq\" ASC")); }));
        // A sequence number that is missing yields a default entry, whose path reads as empty; the
        // comparison then fails instead of the test crashing.
        QHash<qint64, SyncJournalData> bySeq;
        for (const SyncJournalData& entry : entries)
            bySeq.insert(entry.seq, entry);
        const auto pathOf = [&](qint64 seq) {
            return QJsonDocument::fromJson(bySeq.value(seq).payload.toUtf8())
                .object()
                .value(QStringLiteral("localPath"))
                .toString();
        };
        QCOMPARE(pathOf(pending), QStringLiteral("/s/z/x.txt"));
        QCOMPARE(pathOf(failed), QStringLiteral("/s/z/b/y.txt"));
        QCOMPARE(QJsonDocument::fromJson(bySeq.value(failed).payload.toUtf8())
                     .object()
                     .value(QStringLiteral("mimeType"))
                     .toString(),
            QStringLiteral("text/plain"));
        // Its wait was due to failures at the old path, so it is dropped; the pending entry moves
        // too but keeps its time.
        QVERIFY(!bySeq.value(failed).nextTryAt);
        QVERIFY(bySeq.value(pending).nextTryAt);
        QCOMPARE(pathOf(sent), QStringLiteral("/s/a/x.txt"));
        QCOMPARE(pathOf(sibling), QStringLiteral("/s/ab/x.txt"));
        QCOMPARE(pathOf(otherDrive), QStringLiteral("/s/a/x.txt"));
    }

    // A move that fails half-way leaves the journal as it was.
    void failedRekeyChangesNothing()
    {
        LocalMirrorJournalStore journal = store(PathRules::windows());
        for (const char* path : { "R\\a", "R\\a\\b.txt", "R\\a\\c.txt" })
            test::runTask(journal.record(QStringLiteral("d1"), QString::fromLatin1(path), QString::fromLatin1(path),
                QStringLiteral("file"), 1, 2, {}));
        {
            // Kept in a block of its own so that RawDb is gone before the store writes again.
            RawDb raw(m_path);
            // Only the new path of c.txt is refused, so the other entries can be written before
            // the failure. RAISE(ABORT) undoes no more than the statement that hit it; that the
            // earlier ones vanish as well rests on the whole move being a single transaction.
            raw.exec(QStringLiteral("CREATE TRIGGER refuse_c BEFORE INSERT ON local_mirror_journal "
                                    "WHEN NEW.local_path = 'R\\z\\c.txt' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // The failure reaches the caller as an exception; it is not swallowed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            test::runTask(journal.rekeySubtree(QStringLiteral("d1"), QStringLiteral("R\\a"), QStringLiteral("R\\z"))));
        QCOMPARE(journalContents(test::runTask(journal.allForDrive(QStringLiteral("d1")))),
            (QStringList { "R\\a=R\\a", "R\\a\\b.txt=R\\a\\b.txt", "R\\a\\c.txt=R\\a\\c.txt" }));
    }

    // record replaces every column of an entry and makes its baseline verified again;
    // an empty hash clears the stored one.
    void recordReplacesTheEntry()
    {
        LocalMirrorJournalStore journal = store();
        const QString path = QStringLiteral("/s/a.txt");
        // The entry starts out as an unverified folder without a hash, so the two record calls
        // below have every one of these to change.
        test::runTask(journal.importLegacyMappings(QStringLiteral("d1"), { { path, QStringLiteral("old") } },
            [](const QString&) { return LocalPathProbe { .isFolder = true, .mtimeMs = 1, .size = 0 }; }));
        test::runTask(journal.record(
            QStringLiteral("d1"), path, QStringLiteral("old"), QStringLiteral("file"), 1, 1, QStringLiteral("hash")));
        // Sets the second record apart in time from the first, so lastSyncAt shows which of them
        // wrote it.
        m_clock.advanceSecs(10);
        test::runTask(journal.record(
            QStringLiteral("d1"), path, QStringLiteral("new"), QStringLiteral("file"), 42, 4242, QString()));

        const auto entry = test::runTask(journal.byPath(QStringLiteral("d1"), path));
        QVERIFY(entry);
        QCOMPARE(entry->itemId, QStringLiteral("new"));
        QCOMPARE(entry->itemType, QStringLiteral("file"));
        QCOMPARE(entry->localSize, 42);
        QCOMPARE(entry->localMtimeMs, 4242);
        QVERIFY(!entry->serverContentHash);
        QCOMPARE(entry->baselineVerified, true);
        QCOMPARE(entry->lastSyncAt, m_clock.nowUtc());
        RawDb raw(m_path);
        // One element means one row: the path was overwritten, not entered twice. "<null>" is how
        // RawDb shows NULL, so the empty hash was stored as no value and not as an empty text.
        QCOMPARE(raw.column(QStringLiteral("SELECT server_content_hash FROM local_mirror_journal")),
            QStringList { "<null>" });
    }

    // Legacy mappings seed unverified entries for paths found on disk and leave
    // existing entries alone.
    void importLegacyMappings()
    {
        LocalMirrorJournalStore journal = store();
        test::runTask(journal.record(QStringLiteral("d1"), QStringLiteral("/s/known.txt"), QStringLiteral("kept"),
            QStringLiteral("file"), 5, 6, QStringLiteral("h")));
        // Collects the paths in the order they are asked for, to show which mappings reach the
        // disk at all.
        QStringList probed;
        // An empty result stands for a path that is not on disk. The lambda writes to the list
        // above by reference and so must not outlive this test.
        const LocalPathProber probe = [&](const QString& path) -> std::optional<LocalPathProbe> {
            probed << path;
            if (path.endsWith(QLatin1String("missing.txt")))
                return std::nullopt;
            if (path.endsWith(QLatin1String("folder")))
                return LocalPathProbe { .isFolder = true, .mtimeMs = 300, .size = 0 };
            return LocalPathProbe { .isFolder = false, .mtimeMs = 200, .size = 20 };
        };

        const int inserted = test::runTask(journal.importLegacyMappings(QStringLiteral("d1"),
            { { QStringLiteral("/s/known.txt"), QStringLiteral("other") },
                { QStringLiteral("/s/missing.txt"), QStringLiteral("m") },
                { QStringLiteral("/s/folder"), QStringLiteral("f") },
                { QStringLiteral("/s/new.txt"), QStringLiteral("n") } },
            probe));
        // Of four mappings, known.txt already has an entry and missing.txt is not on disk, which
        // leaves the folder and new.txt.
        QCOMPARE(inserted, 2);
        // known.txt is absent from the list: a path with an entry is skipped before it is probed.
        // The others are probed in the order given.
        QCOMPARE(probed, (QStringList { "/s/missing.txt", "/s/folder", "/s/new.txt" }));

        const auto known = test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/known.txt")));
        // The mapping named the item "other"; the recorded entry keeps its own item and stays
        // verified.
        QCOMPARE(known->itemId, QStringLiteral("kept"));
        QCOMPARE(known->baselineVerified, true);
        const auto folder = test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/folder")));
        QCOMPARE(folder->itemType, QStringLiteral("folder"));
        QCOMPARE(folder->localMtimeMs, 300);
        QCOMPARE(folder->baselineVerified, false);
        QVERIFY(!folder->serverContentHash);
        const auto fresh = test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/new.txt")));
        QCOMPARE(fresh->itemType, QStringLiteral("file"));
        QCOMPARE(fresh->localSize, 20);
        QVERIFY(!test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/missing.txt"))));

        // No mappings at all is a valid call that inserts nothing.
        QCOMPARE(test::runTask(journal.importLegacyMappings(QStringLiteral("d1"), {}, probe)), 0);
        // new.txt has had an entry since the first import. Being unverified does not make it
        // replaceable, so a repeated import changes nothing.
        QCOMPARE(test::runTask(journal.importLegacyMappings(
                     QStringLiteral("d1"), { { QStringLiteral("/s/new.txt"), QStringLiteral("again") } }, probe)),
            0);
    }

    void lookups()
    {
        LocalMirrorJournalStore journal = store();
        QVERIFY(test::runTask(journal.pathToItemId(QStringLiteral("d1"))).isEmpty());
        QVERIFY(!test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/a"))));
        const auto put = [&](const char* drive, const char* path, const char* item, qint64 size, qint64 mtime) {
            test::runTask(journal.record(QString::fromLatin1(drive), QString::fromLatin1(path),
                QString::fromLatin1(item), QStringLiteral("file"), size, mtime, {}));
        };
        // Only the first two entries match size 10 and time 100 on drive d1: /s/c is off by one
        // millisecond, and the last has the right values on another drive.
        put("d1", "/s/a", "i1", 10, 100);
        put("d1", "/s/b", "i2", 10, 100);
        put("d1", "/s/c", "i3", 10, 101);
        put("d2", "/s/a", "j1", 10, 100);

        QStringList twins;
        // A fingerprint need not be unique, so the search returns every match and leaves the
        // choice to its caller.
        for (const LocalMirrorRow& row : test::runTask(journal.findByFingerprint(QStringLiteral("d1"), 10, 100)))
            twins << row.itemId;
        twins.sort();
        QCOMPARE(twins, (QStringList { "i1", "i2" }));
        QCOMPARE(test::runTask(journal.pathToItemId(QStringLiteral("d1"))),
            (QHash<QString, QString> { { "/s/a", "i1" }, { "/s/b", "i2" }, { "/s/c", "i3" } }));

        test::runTask(journal.removePath(QStringLiteral("d1"), QStringLiteral("/s/a")));
        QVERIFY(!test::runTask(journal.byPath(QStringLiteral("d1"), QStringLiteral("/s/a"))));
        // The same path on the other drive survives: an entry is identified by drive and path
        // together.
        QVERIFY(test::runTask(journal.byPath(QStringLiteral("d2"), QStringLiteral("/s/a"))));
    }
};

KORVANE_TEST(LocalMirrorJournalTest)
#include "local_mirror_journal_test.moc"
