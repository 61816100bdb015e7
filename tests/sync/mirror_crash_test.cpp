/*
 * Kills a helper process at a chosen stage of its mirror work, then checks that a restart in the
 * same folder recovers. The folder is the only state the two processes share: a short-lived
 * fixture puts the user's files there, the helper works on it until it is killed, and a second
 * fixture opens it and pulls once. The result is checked file by file, then against the shared
 * sync invariants.
 */
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/crash_tree.h"
#include "sync/mirror_fixture.h"
#include "sync/sync_invariants.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// A mirror process killed after writing a partial file, after renaming it into place
// or inside a journal transaction: one pass after the restart leaves what every kill
// point of the sync cycle must leave (sync_invariants.h).
class MirrorCrashTest : public QObject {
    Q_OBJECT

    static bool runUntilPaused(QProcess& child, const QStringList& arguments)
    {
        child.start(QStringLiteral(KORVANE_SYNC_CRASH_HELPER), arguments);
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        // Output is accumulated because the word may arrive split over two reads. The 60 s limit
        // applies to each wait, not to the whole loop.
        while (!out.contains("paused")) {
            if (!child.waitForReadyRead(60000))
                return false;
            out += child.readAllStandardOutput();
        }
        // A kill leaves the child no chance to clean up. Waiting for its end keeps the next
        // fixture from opening the folder while the child still runs.
        child.kill();
        return child.waitForFinished();
    }

private Q_SLOTS:
    void killedThenRestarted_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("after a partial file") << QStringLiteral("temporary");
        QTest::newRow("after a rename") << QStringLiteral("renamed");
        QTest::newRow("inside a journal transaction") << QStringLiteral("transaction");
    }
    void killedThenRestarted()
    {
        QFETCH(QString, stage);
        QTemporaryDir dir;
        {
            // The user's own files, there before the mirror ever ran.
            MirrorFixture before(dir.path());
            QVERIFY(before.start());
            before.write(QStringLiteral("mine.txt"), "user bytes");
            before.write(QStringLiteral("keep.txt"), "only here");
        }
        QProcess child;
        QVERIFY(runUntilPaused(child, { dir.path(), stage }));

        MirrorFixture fixture(dir.path());
        QVERIFY(fixture.start());
        FakeMirrorTree tree(fixture.service, QStringLiteral("d1"), QStringLiteral("root"));
        buildCrashTree(tree);
        QVERIFY(fixture.startAndPull(tree));

        for (int folder = 0; folder < 3; ++folder) {
            for (int file = 0; file < 10; ++file) {
                const QString path = QStringLiteral("Dossier %1/fichier %2.bin").arg(folder).arg(file);
                // Size and letter both depend on the path, so a truncated or swapped file shows:
                // "Dossier 2/fichier 9.bin" must hold 1900 times 'c'.
                QCOMPARE(fixture.read(path), QByteArray(1000 + 100 * file, char('a' + folder)));
            }
        }
        QCOMPARE(fixture.read(QStringLiteral("keep.txt")), QByteArray("only here"));
        // The server has this name too: its version takes the path, and the user's bytes move to a
        // name carrying the first 12 characters of their hash.
        QCOMPARE(fixture.read(QStringLiteral("mine.txt")), QByteArray("server version"));
        const QString aside
            = QStringLiteral("mine (conflit %1).txt").arg(FakeMirrorTree::sha256("user bytes").left(12));
        QCOMPARE(fixture.read(aside), QByteArray("user bytes"));

        const QStringList violations = syncInvariantViolations({
            .syncRoot = fixture.syncRoot(),
            .driveId = tree.driveId(),
            .database = &fixture.database,
            .journal = fixture.journal.get(),
            .userBytes = { "user bytes", "only here" },
            .unjournaled = { QStringLiteral("keep.txt"), aside },
            .serviceContent = [&tree](const QString& itemId) { return std::optional(tree.node(itemId).content); },
        });
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }
};

KORVANE_TEST(MirrorCrashTest)
#include "mirror_crash_test.moc"
