#include "data_engine/app_database.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

using namespace korvane;
using korvane::test::RawDb;
using namespace std::chrono_literals;

namespace {
DriveItemsCompanion lifecycleItem(const QString& id)
{
    return DriveItemsCompanion::insert({ .id = id,
        .driveId = QStringLiteral("d1"),
        .name = id,
        .kind = QStringLiteral("file"),
        .createdAt = QDateTime::fromSecsSinceEpoch(1),
        .updatedAt = QDateTime::fromSecsSinceEpoch(2) });
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A valid database whose table pages are overwritten: the header still reads, the
// b-tree does not.
void writeDatabaseWithDamagedPages(const QString& path)
{
    {
        RawDb raw(path);
        raw.exec(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, body TEXT)"));
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                "INSERT INTO filler SELECT i, printf('%0200d', i) FROM n"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(4096 * 2));
    file.write(QByteArray(4096 * 3, '\x5a'));
}
} // namespace

// Opening, closing and locking of the database file.
class DatabaseLifecycleTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString freshPath()
    {
        QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString path = m_dir.filePath(QStringLiteral("%1/%2korvane_files.sqlite")
                                                .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                    tag.isEmpty() ? QString() : tag + QLatin1Char('/')));
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }

private Q_SLOTS:
    // Statements stuck on a lock another process holds do not keep the owner's thread
    // waiting: the teardown abandons them after a grace period and says so.
    void teardownAbandonsJobsStuckOnALock()
    {
        const QString path = freshPath();
        auto db = std::make_unique<AppDatabase>(path);
        test::runTask(db->readSyncState(QStringLiteral("d1")));
        db->setBusyTimeout(60s);

        RawDb other(path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::vector<QCoro::Task<qint64>> pending;
        for (int i = 0; i < 6; ++i)
            pending.push_back(db->upsertItem(lifecycleItem(QStringLiteral("i%1").arg(i))));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("instruction abandonnée")));
        QElapsedTimer teardown;
        teardown.start();
        db.reset();
        // Half of one wait for the lock: nothing waited it out.
        QVERIFY2(teardown.elapsed() < 30000, qPrintable(QString::number(teardown.elapsed())));

        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);
    }

    // Statements that can run when the object goes away still run: nothing queued
    // before the teardown is lost.
    void teardownRunsWhatCanRun()
    {
        const QString path = freshPath();
        {
            AppDatabase db(path);
            std::vector<QCoro::Task<qint64>> pending;
            for (int i = 0; i < 20; ++i)
                pending.push_back(db.upsertItem(lifecycleItem(QStringLiteral("i%1").arg(i))));
        }
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 20);
    }

    // A held worker touches nothing until started (start-up keeps the file's creation
    // away from the first frame), then runs what was issued meanwhile, in order; torn
    // down without being started, it still runs it rather than leave callers waiting.
    void heldWorkerRunsWhatWasIssuedMeanwhile()
    {
        const QString path = freshPath();
        {
            AppDatabase db(path, AppDatabase::WorkerStart::Held);
            QCoro::Task<qint64> first = db.upsertItem(lifecycleItem(QStringLiteral("a")));
            QCoro::Task<qint64> second = db.upsertItem(lifecycleItem(QStringLiteral("b")));
            QTest::qWait(50);
            QVERIFY(!QFile::exists(path));
            db.startWorker();
            test::runTask(std::move(second));
            QVERIFY(QFile::exists(path));
            QCOMPARE(test::runTask(std::move(first)), qint64(1));
        }
        QCOMPARE(RawDb(path).scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 2);
        const QString unstarted = m_dir.filePath(QStringLiteral("unstarted/korvane_files.sqlite"));
        QDir().mkpath(QFileInfo(unstarted).absolutePath());
        // The file made beforehand: the teardown's grace is for the writes issued, and a
        // loaded machine may take most of it to make a fresh file's tables.
        {
            AppDatabase made(unstarted);
            test::runTask(made.upsertItem(lifecycleItem(QStringLiteral("made"))));
        }
        {
            AppDatabase db(unstarted, AppDatabase::WorkerStart::Held);
            std::vector<QCoro::Task<qint64>> pending;
            for (int i = 0; i < 5; ++i)
                pending.push_back(db.upsertItem(lifecycleItem(QStringLiteral("i%1").arg(i))));
        }
        RawDb raw(unstarted);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 6);
    }

    void damagedFileIsMovedAsideOnce_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("not a database") << 0;
        QTest::newRow("damaged table pages") << 1;
    }

    // A file that fails the integrity check is never written into: it moves aside
    // untouched, an empty database takes its place and the user is told once.
    void damagedFileIsMovedAsideOnce()
    {
        QFETCH(int, damage);
        const QString path = freshPath();
        if (damage == 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else {
            writeDatabaseWithDamagedPages(path);
            if (QTest::currentTestFailed())
                return;
        }
        const QByteArray damagedBytes = readAll(path);

        {
            AppDatabase db(path);
            QSignalSpy replaced(&db, &AppDatabase::damagedFileReplaced);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("endommagée")));
            test::runTask(db.upsertItem(lifecycleItem(QStringLiteral("new"))));
            QVERIFY(test::waitUntil([&] { return replaced.count() == 1; }));
            const QString movedTo = replaced.first().first().toString();
            QCOMPARE(movedTo, path + QStringLiteral(".damaged"));
            QCOMPARE(readAll(movedTo), damagedBytes);
            QVERIFY(db.takeDamageNotice());
            QVERIFY(!db.takeDamageNotice());
            QCOMPARE(
                AppDatabase::damageNoticeText(), QStringLiteral("La base locale était endommagée ; elle a été recréée. Vos fichiers seront resynchronisés."));
            QVERIFY(test::runTask(db.findItem(QStringLiteral("new"))).has_value());
        }
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
        QCOMPARE(raw.column(QStringLiteral("SELECT id FROM drive_items")), QStringList { "new" });

        // The new file is sound: the next opening says nothing.
        AppDatabase again(path);
        QSignalSpy replacedAgain(&again, &AppDatabase::damagedFileReplaced);
        QVERIFY(test::runTask(again.findItem(QStringLiteral("new"))).has_value());
        QVERIFY(!again.takeDamageNotice());
        QCOMPARE(replacedAgain.count(), 0);
    }

    // An error inside a nested transaction that its caller swallows still rolls the
    // whole outer transaction back and fails it; the connection is usable afterwards.
    void nestedFailureRollsEverythingBack()
    {
        const QString path = freshPath();
        AppDatabase db(path);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, test::runTask(db.transaction<void>([](DbConnection& c) {
            c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("outer-before")));
            try {
                c.transaction([&] {
                    c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("inner")));
                    c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("inner"))); // primary key clash
                });
            } catch (const DatabaseError&) {
            }
            c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("outer-after")));
        })));
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);

        test::runTask(db.transaction<void>([](DbConnection& c) {
            c.transaction([&] { c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("a"))); });
            c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("b")));
        }));
        QCOMPARE(raw.column(QStringLiteral("SELECT id FROM drive_items ORDER BY id")), (QStringList { "a", "b" }));
    }

    // Part of a transaction kept or undone on its own: the writes of a part that says no,
    // or that fails, go; the transaction's other writes commit. Outside a transaction
    // nothing runs, as the savepoint would commit by itself.
    void partOfATransactionIsKeptOrUndone()
    {
        const QString path = freshPath();
        AppDatabase db(path);
        test::runTask(db.transaction<void>([](DbConnection& c) {
            c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("before")));
            QVERIFY(c.keepIf([&] {
                c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("kept")));
                return true;
            }));
            QVERIFY(!c.keepIf([&] {
                c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("undone")));
                return false;
            }));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, c.keepIf([&] {
                c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("failed")));
                c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("failed"))); // primary key clash
                return true;
            }));
            c.insert<DriveItemsTable>(lifecycleItem(QStringLiteral("after")));
        }));
        std::function<bool(DbConnection&)> outside = [](DbConnection& c) { return c.keepIf([] { return true; }); };
        QVERIFY_THROWS_EXCEPTION(std::logic_error, test::runTask(db.run<bool>(std::move(outside))));
        RawDb raw(path);
        QCOMPARE(raw.column(QStringLiteral("SELECT id FROM drive_items ORDER BY id")),
            (QStringList { "after", "before", "kept" }));
    }

    // A write meets a lock held by another connection: it waits for it, and runs once
    // the lock is released.
    void busyWriteWaitsForTheLock()
    {
        const QString path = freshPath();
        AppDatabase db(path);
        test::runTask(db.readSyncState(QStringLiteral("d1")));
        RawDb other(path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // Released from this thread once the worker is seen waiting.
        QObject context;
        std::atomic<bool> released { false };
        db.setBusyObserver([&] {
            if (!released.exchange(true))
                QMetaObject::invokeMethod(
                    &context, [&] { other.exec(QStringLiteral("COMMIT")); }, Qt::QueuedConnection);
        });
        test::runTask(db.upsertItem(lifecycleItem(QStringLiteral("waited"))));
        QVERIFY(released);
        QCOMPARE(other.column(QStringLiteral("SELECT id FROM drive_items")), QStringList { "waited" });
    }

    // A lock that outlasts the busy timeout fails the statement as busy, storing nothing.
    void busyTimeoutFailsTheStatement()
    {
        const QString path = freshPath();
        AppDatabase db(path);
        test::runTask(db.readSyncState(QStringLiteral("d1")));
        db.setBusyTimeout(200ms);
        RawDb other(path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            test::runTask(db.upsertItem(lifecycleItem(QStringLiteral("late"))));
            QFAIL("the write did not fail");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.sqliteCode() & 0xff, SQLITE_BUSY);
        }
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);
        test::runTask(db.upsertItem(lifecycleItem(QStringLiteral("later"))));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 1);
    }
};

KORVANE_TEST(DatabaseLifecycleTest)
#include "database_lifecycle_test.moc"
