#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/local_tree_scanner.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>
#include <vector>

using namespace korvane;

namespace {

void writeWalkFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}

// What the walk's caller does to a folder it is shown, before the folder is read.
enum class ShownFolderChange { fileMade, folderRemoved, parentReplacedByLink };

} // namespace

Q_DECLARE_METATYPE(ShownFolderChange)

// The listing walk shows each folder to its caller before reading it, on the caller's
// thread, and goes on whatever the caller does to the folder meanwhile; a tree of many
// folders is read on another thread as well, a small one is not.
class LocalTreeWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownFolderChangedBeforeItIsRead_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<ShownFolderChange>("change");
        for (const int folders : { 3, 200 }) {
            const QByteArray size = folders < 16 ? "small tree" : "large tree";
            QTest::newRow(QByteArray(size + ", a file made in it").constData())
                << folders << ShownFolderChange::fileMade;
            QTest::newRow(QByteArray(size + ", a folder removed").constData())
                << folders << ShownFolderChange::folderRemoved;
            QTest::newRow(QByteArray(size + ", its parent replaced by a link").constData())
                << folders << ShownFolderChange::parentReplacedByLink;
        }
    }

    void shownFolderChangedBeforeItIsRead()
    {
        QFETCH(int, folders);
        QFETCH(ShownFolderChange, change);
        QTemporaryDir dir;
        QTemporaryDir outside;
        QVERIFY(dir.isValid() && outside.isValid());
        const QString root = dir.path();
        for (int folder = 0; folder < folders; ++folder) {
            const QString path = root + QStringLiteral("/dossier %1").arg(folder);
            QVERIFY(QDir().mkpath(path + QStringLiteral("/sous")));
            for (int file = 0; file < 3; ++file)
                writeWalkFile(path + QStringLiteral("/fichier %1.txt").arg(file));
            writeWalkFile(path + QStringLiteral("/sous/profond.txt"));
        }
        QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("sous"))));
        writeWalkFile(outside.filePath(QStringLiteral("sous/dehors.txt")));
        const auto pathsOf = [](const std::vector<LocalTreeEntry>& entries) {
            QStringList paths;
            for (const LocalTreeEntry& entry : entries)
                paths.append(entry.path + (entry.isDirectory ? QStringLiteral("/") : QString()));
            paths.sort();
            return paths;
        };
        // What the walk must find: the tree as it was, with what the change made or took
        // away before it was read, never what lies behind a link.
        QStringList expected = pathsOf(LocalTreeScanner::list(root, LocalTreeScanner::Detail::kinds));
        const QString changed = root + QStringLiteral("/dossier 1");
        if (change == ShownFolderChange::fileMade) {
            for (int folder = 0; folder < folders; ++folder) {
                expected.append(root + QStringLiteral("/dossier %1/apres.txt").arg(folder));
                expected.append(root + QStringLiteral("/dossier %1/sous/apres.txt").arg(folder));
            }
        } else if (change == ShownFolderChange::folderRemoved) {
            expected.removeIf([&changed](const QString& path) { return path.startsWith(changed + QLatin1Char('/')); });
            expected.append(changed + QLatin1Char('/'));
        } else {
            expected.removeOne(changed + QStringLiteral("/sous/profond.txt"));
        }
        expected.sort();

        QStringList shown;
        const LocalTreeScanner::FolderVisitor beforeListing = [&](const QString& folder) {
            QCOMPARE(QThread::currentThread(), thread());
            shown.append(folder);
            if (change == ShownFolderChange::fileMade)
                writeWalkFile(folder + QStringLiteral("/apres.txt"));
            else if (folder == changed && change == ShownFolderChange::folderRemoved)
                QVERIFY(QDir(folder).removeRecursively());
            else if (folder == changed + QStringLiteral("/sous") && change == ShownFolderChange::parentReplacedByLink)
                QVERIFY(QDir(changed).removeRecursively() && QFile::link(outside.path(), changed));
        };
        LocalTreeListing listing(root);
        QVERIFY(LocalTreeScanner::listTree(root, listing, beforeListing));

        std::vector<LocalTreeEntry> listed;
        listing.visit([&listed](const LocalTreeEntry& entry) { listed.push_back(entry); });
        // A folder before its content.
        QSet<QString> seenFolders { root };
        for (const LocalTreeEntry& entry : listed) {
            QVERIFY2(seenFolders.contains(entry.path.section(QLatin1Char('/'), 0, -2)), qPrintable(entry.path));
            if (entry.isDirectory)
                seenFolders.insert(entry.path);
        }
        const QStringList paths = pathsOf(listed);
        QCOMPARE(paths, expected);

        // Every folder listed was shown once, the changed one included.
        shown.sort();
        QStringList folderPaths;
        for (const QString& path : std::as_const(paths)) {
            if (path.endsWith(QLatin1Char('/')))
                folderPaths.append(path.chopped(1));
        }
        QCOMPARE(shown, folderPaths);
    }

    // A folder of many folders and files read by the walk's second thread: the folders
    // found in it go to be shown, and are read by the caller, before it is read to its
    // end. Its entries still come before theirs, and every entry comes once. Walked a
    // few times, for the caller to catch up with the reader in some of them.
    void wideFolderBeforeItsContent()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        for (int folder = 0; folder < 20; ++folder) {
            const QString path = root + QStringLiteral("/dossier %1").arg(folder);
            const int subfolders = folder == 0 ? 128 : 1;
            for (int below = 0; below < subfolders; ++below) {
                QVERIFY(QDir().mkpath(path + QStringLiteral("/sous %1").arg(below)));
                writeWalkFile(path + QStringLiteral("/sous %1/profond.txt").arg(below));
            }
            for (int file = 0; file < (folder == 0 ? 6000 : 2); ++file)
                writeWalkFile(path + QStringLiteral("/fichier %1.txt").arg(file));
        }
        QStringList expected;
        for (const LocalTreeEntry& entry : LocalTreeScanner::list(root, LocalTreeScanner::Detail::kinds))
            expected.append(entry.path);
        expected.sort();

        for (int walk = 0; walk < 8; ++walk) {
            LocalTreeListing listing(root);
            QVERIFY(LocalTreeScanner::listTree(root, listing, [](const QString&) { }));
            QSet<QString> seenFolders { root };
            QStringList listed;
            bool ordered = true;
            listing.visit([&](const LocalTreeEntry& entry) {
                ordered = ordered && seenFolders.contains(entry.path.section(QLatin1Char('/'), 0, -2));
                if (entry.isDirectory)
                    seenFolders.insert(entry.path);
                listed.append(entry.path);
            });
            QVERIFY2(ordered, qPrintable(QStringLiteral("walk %1").arg(walk)));
            listed.sort();
            QCOMPARE(listed, expected);
        }
    }
};

KORVANE_TEST(LocalTreeWalkTest)
#include "local_tree_walk_test.moc"
