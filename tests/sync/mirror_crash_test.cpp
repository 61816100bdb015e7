#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/crash_tree.h"
#include "sync/mirror_fixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// A mirror process killed after writing a partial file, after renaming it into place
// or inside a journal transaction leaves no partial file at a final path; one pass
// after the restart brings journal and disk into agreement and loses no user byte.
class MirrorCrashTest : public QObject {
    Q_OBJECT

    static bool runUntilPaused(QProcess& child, const QStringList& arguments)
    {
        child.start(QStringLiteral(KORVANE_SYNC_CRASH_HELPER), arguments);
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        while (!out.contains("paused")) {
            if (!child.waitForReadyRead(60000))
                return false;
            out += child.readAllStandardOutput();
        }
        child.kill();
        return child.waitForFinished();
    }

    static QStringList filesBelow(const QString& root)
    {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        return files;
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

        const QStringList files = filesBelow(fixture.syncRoot());
        for (const QString& file : files)
            QVERIFY2(!file.endsWith(QStringLiteral(".korvane-part")), qPrintable(file));
        for (int folder = 0; folder < 3; ++folder) {
            for (int file = 0; file < 10; ++file) {
                const QString path = QStringLiteral("Dossier %1/fichier %2.bin").arg(folder).arg(file);
                QCOMPARE(fixture.read(path), QByteArray(1000 + 100 * file, char('a' + folder)));
            }
        }
        QCOMPARE(fixture.read(QStringLiteral("keep.txt")), QByteArray("only here"));
        QCOMPARE(fixture.read(QStringLiteral("mine.txt")), QByteArray("server version"));
        const QString aside = QStringLiteral("mine (conflit %1).txt").arg(FakeMirrorTree::sha256("user bytes").left(12));
        QCOMPARE(fixture.read(aside), QByteArray("user bytes"));

        // The journal holds exactly the mirrored files and folders, each as on disk.
        const std::vector<LocalMirrorRow> rows = runTask(fixture.journal->allForDrive(QStringLiteral("d1")));
        QStringList journalFiles;
        for (const LocalMirrorRow& row : rows) {
            const QFileInfo info(row.localPath);
            QVERIFY2(info.exists(), qPrintable(row.localPath));
            if (row.itemType == QLatin1String("file")) {
                QCOMPARE(row.localSize, info.size());
                journalFiles.append(QDir(fixture.syncRoot()).relativeFilePath(row.localPath));
            }
        }
        journalFiles.sort();
        QStringList mirrored = files;
        mirrored.removeAll(QStringLiteral("keep.txt"));
        mirrored.removeAll(aside);
        QCOMPARE(journalFiles, mirrored);
    }
};

KORVANE_TEST(MirrorCrashTest)
#include "mirror_crash_test.moc"
