#include "data_engine/app_database.h"
#include "data_engine/db_connection.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/tables.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/mirror_reconciler.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/fake_drive_edits.h"
#include "sync/manual_timers.h"
#include "sync/mirror_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <span>
#include <optional>
#include <thread>
#include <sys/mount.h>
#include <QScopeGuard>
#include <unistd.h>
#include <vector>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(korvane::ReconcileAction)

namespace {

const QString kChangesDrive = QStringLiteral("d1");
const QString kChangesRoot = QStringLiteral("root");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The decision table of the journal pass: one row per line of the table, plus the rows
// whose order matters.
class MirrorReconcilerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decide_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("fileChanged");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("serverChanged");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<ReconcileAction>("action");
        QTest::addColumn<QString>("text");
        using A = ReconcileAction;
        QTest::newRow("1 gone both sides") << false << false << false << false << true << A::dropStaleJournal
                                           << "dropStaleJournal (disparu des deux cotes : entree de journal obsolete)";
        QTest::newRow("2 deleted locally") << false << false << true << true << true << A::propagateLocalDelete
                                           << "propagateLocalDelete (supprime du disque, toujours present au serveur)";
        QTest::newRow("3 deleted remotely, edited") << true << true << false << false << true << A::conflict
                                                    << "conflict (supprime au serveur mais modifie localement)";
        QTest::newRow("4 deleted remotely") << true << false << false << false << false << A::deleteLocalCopy
                                            << "deleteLocalCopy (supprime au serveur, copie locale intacte)";
        QTest::newRow("5 unverified, server diverged")
            << true << false << true << true << false << A::conflict
            << "conflict (base non verifiee et serveur diverge : version serveur mise a cote)";
        QTest::newRow("6 unverified, file changed") << true << true << true << false << false << A::adoptBaseline
                                                    << "adoptBaseline (base non verifiee : etat disque adopte comme "
                                                       "reference)";
        QTest::newRow("7 both changed") << true << true << true << true << true << A::conflict
                                        << "conflict (modifie des deux cotes)";
        QTest::newRow("8 edited offline") << true << true << true << false << true << A::uploadLocalChange
                                          << "uploadLocalChange (modifie hors ligne, serveur inchange)";
        QTest::newRow("9 server changed") << true << false << true << true << true << A::downloadRemote
                                          << "downloadRemote (serveur modifie, copie locale intacte)";
        QTest::newRow("10 up to date") << true << false << true << false << true << A::none
                                       << "none (a jour des deux cotes)";
    }
    void decide()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, fileChanged);
        QFETCH(bool, cached);
        QFETCH(bool, serverChanged);
        QFETCH(bool, verified);
        QFETCH(ReconcileAction, action);
        QFETCH(QString, text);
        const JournalBaseline baseline { 10, 1000, QStringLiteral("h1"), verified };
        std::optional<LocalFileState> local;
        if (fileThere)
            local = LocalFileState { 10, fileChanged ? 2000 : 1000 };
        std::optional<RemoteItemState> remote;
        if (cached)
            remote = RemoteItemState { serverChanged ? QStringLiteral("h2") : QStringLiteral("h1") };
        const ReconcileDecision decision = MirrorReconciler::decide(local, baseline, remote);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.toString(), text);
    }

    // A missing hash on either side is no evidence that the server changed.
    void absentHashIsNoServerChange()
    {
        const JournalBaseline baseline { 10, 1000, std::nullopt, true };
        const auto decision
            = MirrorReconciler::decide(LocalFileState { 10, 1000 }, baseline, RemoteItemState { QStringLiteral("h") });
        QCOMPARE(decision.action, ReconcileAction::none);
    }
};

// The watcher on a real folder with real inotify.
class PackageFileWatcherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void exclusions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("lock file") << "/s/~$Rapport.docx" << true;
        QTest::newRow("tmp any case") << "/s/a.TMP" << true;
        QTest::newRow("partial download") << "/s/film.crdownload" << true;
        QTest::newRow("inside .git") << "/s/.git/objects/ab" << true;
        QTest::newRow("node_modules folder") << "/s/app/node_modules" << true;
        QTest::newRow("vim swap") << "/s/.notes.md.swp" << true;
        QTest::newRow("document") << "/s/Rapport.docx" << false;
        QTest::newRow("name containing tmp") << "/s/tmp.txt" << false;
        QTest::newRow("gitignore is not .git") << "/s/.gitignore" << false;
    }
    void exclusions()
    {
        QFETCH(QString, path);
        QFETCH(bool, excluded);
        QCOMPARE(PackageFileWatcher::isExcludedPath(path), excluded);
    }

    // A folder made after the start is watched and its content reported; a burst on
    // one path gives one change; editor litter gives none.
    void followsNewFoldersAndFoldsBursts()
    {
        PackageFileWatcher watcher(
            [] { return std::unique_ptr<DirectoryWatcher>(new InotifyDirectoryWatcher()); }, 50ms);
        QList<LocalChange> changes;
        connect(
            &watcher, &PackageFileWatcher::events, this, [&](const LocalChange& change) { changes.append(change); });
        const QString root = m_dir->path();
        watcher.start(root);
        QVERIFY(watcher.watchedPath().has_value());

        writeFile(root + QStringLiteral("/A/B/doc.txt"), "v1");
        for (int i = 0; i < 20; ++i)
            writeFile(root + QStringLiteral("/A/B/doc.txt"), "v" + QByteArray::number(i));
        writeFile(root + QStringLiteral("/A/B/~$doc.txt"), "lock");
        writeFile(root + QStringLiteral("/A/B/doc.txt.tmp"), "tmp");
        QTRY_VERIFY(std::any_of(changes.cbegin(), changes.cend(),
            [&](const LocalChange& c) { return c.path == root + QStringLiteral("/A/B/doc.txt"); }));
        // Written into the folder once it is watched.
        writeFile(root + QStringLiteral("/A/B/later.txt"), "x");
        QTRY_VERIFY(std::any_of(changes.cbegin(), changes.cend(),
            [&](const LocalChange& c) { return c.path == root + QStringLiteral("/A/B/later.txt"); }));

        int docChanges = 0;
        for (const LocalChange& change : changes) {
            QVERIFY2(!PackageFileWatcher::isExcludedPath(change.path), qPrintable(change.toString()));
            docChanges += change.path.endsWith(QStringLiteral("/doc.txt")) ? 1 : 0;
        }
        QCOMPARE(docChanges, 1);
        QVERIFY(changes.contains(LocalChange { LocalChangeType::created, root + QStringLiteral("/A"), true }));

        QVERIFY(QFile::remove(root + QStringLiteral("/A/B/later.txt")));
        QTRY_VERIFY(
            changes.contains(LocalChange { LocalChangeType::removed, root + QStringLiteral("/A/B/later.txt"), false }));
    }

    // A sync folder that is a link to a folder kept elsewhere is watched through the
    // link, and changes are reported under the link's path; links below it stay unfollowed.
    void rootReachedThroughALinkIsWatched()
    {
        const QString target = m_dir->filePath(QStringLiteral("ailleurs"));
        writeFile(target + QStringLiteral("/Avant/deja.txt"), "x");
        const QString root = m_dir->filePath(QStringLiteral("Korvane"));
        QVERIFY(QFile::link(target, root));
        PackageFileWatcher watcher(
            [] { return std::unique_ptr<DirectoryWatcher>(new InotifyDirectoryWatcher()); }, 50ms);
        QList<LocalChange> changes;
        connect(
            &watcher, &PackageFileWatcher::events, this, [&](const LocalChange& change) { changes.append(change); });
        watcher.start(root);
        QVERIFY(watcher.watchedPath().has_value());

        writeFile(target + QStringLiteral("/nouveau.txt"), "n");
        writeFile(target + QStringLiteral("/Avant/dedans.txt"), "d");
        // Made and written within the debounce: reported once, as made or as written.
        const auto reported = [&](const QString& relative) {
            return std::any_of(changes.cbegin(), changes.cend(), [&](const LocalChange& change) {
                return change.path == root + relative && change.type != LocalChangeType::removed;
            });
        };
        QTRY_VERIFY(reported(QStringLiteral("/nouveau.txt")));
        QTRY_VERIFY(reported(QStringLiteral("/Avant/dedans.txt")));
        QVERIFY(QFile::remove(target + QStringLiteral("/Avant/deja.txt")));
        QTRY_VERIFY(
            changes.contains(LocalChange { LocalChangeType::removed, root + QStringLiteral("/Avant/deja.txt"), false }));
    }

    // The walk that sets the watches lists the tree as the scanner does (links neither
    // reported nor followed) and hands that listing over once.
    void watchWalkListsTheTreeOnce()
    {
        const QString root = m_dir->path();
        writeFile(root + QStringLiteral("/A/B/doc.txt"), "d");
        writeFile(root + QStringLiteral("/A/x.txt"), "x");
        writeFile(root + QStringLiteral("/été.txt"), "e");
        QTemporaryDir outside;
        writeFile(outside.filePath(QStringLiteral("dehors.txt")), "o");
        QVERIFY(QFile::link(outside.path(), root + QStringLiteral("/Lien")));
        QVERIFY(QFile::link(root + QStringLiteral("/A/x.txt"), root + QStringLiteral("/A/lien.txt")));

        InotifyDirectoryWatcher watcher;
        QVERIFY(watcher.watch(root));
        QCOMPARE(watcher.watchCount(), 3);
        std::optional<LocalTreeListing> listing = watcher.takeListing();
        QVERIFY(listing);
        QCOMPARE(listing->root(), root);
        const auto sortedPaths = [&root](const std::vector<LocalTreeEntry>& entries) {
            QStringList paths;
            for (const LocalTreeEntry& entry : entries)
                paths.append(entry.path.mid(root.size() + 1) + (entry.isDirectory ? QStringLiteral("/") : QString()));
            paths.sort();
            return paths;
        };
        std::vector<LocalTreeEntry> listed;
        listing->visit([&listed](const LocalTreeEntry& entry) { listed.push_back(entry); });
        const QStringList paths = sortedPaths(listed);
        QCOMPARE(paths, sortedPaths(LocalTreeScanner::list(root, LocalTreeScanner::Detail::kinds)));
        QCOMPARE(paths,
            (QStringList { QStringLiteral("A/"), QStringLiteral("A/B/"), QStringLiteral("A/B/doc.txt"),
                QStringLiteral("A/x.txt"), QStringLiteral("été.txt") }));
        QVERIFY(!watcher.takeListing());
    }

    // A listing large enough to be filtered on two threads gives what a plain visit gives,
    // in the same order: folders that change across the listing's chunks, names that are
    // not ASCII, folders left without entries, a folder larger than a chunk.
    void largeListingFilteredAsVisited()
    {
        LocalTreeListing listing(QStringLiteral("/racine"));
        std::uint32_t folder = listing.addFolder(QByteArrayLiteral("/racine"));
        LocalTreeListing::FolderEntries entries;
        for (int at = 0; at < 600; ++at) {
            if (at % 7 == 3)
                listing.addFolder(QByteArray("/racine/vide ") + QByteArray::number(at));
            // One folder larger than a chunk of the listing, added at once.
            for (int entry = 0; entry < (at == 300 ? 6000 : 50 + at % 13); ++entry) {
                const QByteArray name = (entry % 17 == 0 ? QByteArray("d\xc3\xa9j\xc3\xa0 ") : QByteArray("fichier "))
                    + QByteArray::number(entry) + QByteArray(at % 5, 'x');
                entries.add(name.constData(), entry % 11 == 0);
            }
            listing.addEntries(folder, entries);
            folder = listing.addFolder(QByteArray("/racine/dossier ") + QByteArray::number(at));
        }
        QVERIFY(listing.size() > 30'000);
        // Kept by the entry's place in its folder, read back from its name.
        const auto keep = [](const LocalTreeEntry& entry) {
            const QString name = entry.path.section(QLatin1Char('/'), -1);
            const int number = name.section(QLatin1Char(' '), 1).remove(QLatin1Char('x')).toInt();
            return entry.path.contains(QStringLiteral("déjà")) || number % 5 == 0;
        };
        std::vector<LocalTreeEntry> kept;
        const auto keepEach = [&keep](std::span<const LocalTreeEntry> entries, std::span<bool> keeps) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                keeps[i] = keep(entries[i]);
        };
        listing.visitWhere(keepEach, [&kept](const LocalTreeEntry& entry) { kept.push_back(entry); });
        std::vector<LocalTreeEntry> expected;
        listing.visit([&](const LocalTreeEntry& entry) {
            if (keep(entry))
                expected.push_back(entry);
        });
        QVERIFY(expected.size() > 6'000);
        QCOMPARE(kept.size(), expected.size());
        QVERIFY(kept == expected);
        QCOMPARE(kept.front().path, QStringLiteral("/racine/déjà 0"));
        QCOMPARE(kept.back().path.section(QLatin1Char('/'), 0, -2), QStringLiteral("/racine/dossier 598"));
    }

    // Folders made while the walk runs, at the top and inside folders not listed yet, are
    // watched, and their files are known from the listing or from events, whichever way
    // the walk and the creations interleave.
    void folderMadeDuringTheWalkIsWatched()
    {
        const QString root = m_dir->path();
        constexpr int folders = 200;
        for (int folder = 0; folder < folders; ++folder) {
            const QString path = root + QStringLiteral("/dossier %1").arg(folder);
            QVERIFY(QDir().mkpath(path));
            for (int file = 0; file < 40; ++file)
                writeFile(path + QStringLiteral("/fichier %1.txt").arg(file), "x");
        }
        InotifyDirectoryWatcher watcher;
        QSet<QString> known;
        connect(&watcher, &DirectoryWatcher::changed, this,
            [&known](DirectoryWatcher::EventKind kind, const QString& path, bool) {
                if (kind == DirectoryWatcher::EventKind::added)
                    known.insert(path);
            });
        QStringList made;
        for (int i = 0; i < 20; ++i) {
            const QString parent = i % 2 == 0 ? root : root + QStringLiteral("/dossier %1").arg(folders - 1 - i);
            made.append(parent + QStringLiteral("/nouveau %1/sous").arg(i));
        }
        std::atomic<bool> go = false;
        std::thread maker([&made, &go] {
            while (!go)
                std::this_thread::yield();
            for (const QString& folder : std::as_const(made)) {
                QDir().mkpath(folder);
                QFile file(folder + QStringLiteral("/dedans.txt"));
                if (file.open(QIODevice::WriteOnly))
                    file.write("d");
            }
        });
        go = true;
        const bool watching = watcher.watch(root);
        maker.join();
        QVERIFY(watching);
        const std::optional<LocalTreeListing> listing = watcher.takeListing();
        QVERIFY(listing);
        listing->visit([&known](const LocalTreeEntry& entry) { known.insert(entry.path); });
        for (const QString& folder : std::as_const(made))
            QTRY_VERIFY2(known.contains(folder + QStringLiteral("/dedans.txt")), qPrintable(folder));

        // Watched: a file written there now is reported.
        for (const QString& folder : std::as_const(made))
            writeFile(folder + QStringLiteral("/apres.txt"), "a");
        for (const QString& folder : std::as_const(made))
            QTRY_VERIFY2(known.contains(folder + QStringLiteral("/apres.txt")), qPrintable(folder));
    }

    // Folders beyond the watch limit are not silently skipped: a rescan is asked for.
    void watchLimitAsksForRescan()
    {
        const QString root = m_dir->path();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/one/two")));
        InotifyDirectoryWatcher watcher(InotifyDirectoryWatcher::Options { .maxWatches = 2 });
        QSignalSpy troubles(&watcher, &DirectoryWatcher::rescanNeeded);
        QVERIFY(watcher.watch(root));
        QCOMPARE(troubles.size(), 1);
        QCOMPARE(troubles.front().front().value<DirectoryWatcher::Trouble>(), DirectoryWatcher::Trouble::watchLimit);
        QCOMPARE(watcher.watchCount(), 2);
    }
};

// The engine with its watcher on a real sync folder, against the fake service.
class LocalChangesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;
    std::unique_ptr<FakeDriveEdits> m_edits;

    QList<RecordedRequest> requests(const QByteArray& method) const
    {
        QList<RecordedRequest> matching;
        for (const RecordedRequest& request : m_fx->service.requests()) {
            if (request.method == method && !request.path.endsWith(QStringLiteral("/content")))
                matching.append(request);
        }
        return matching;
    }
    bool deletionSent(const QString& itemId) const
    {
        const QList<RecordedRequest> deletes = requests("DELETE");
        return std::any_of(deletes.cbegin(), deletes.cend(), [&itemId](const RecordedRequest& request) {
            return request.params.value(QStringLiteral("itemId")) == itemId;
        });
    }
    int contentUpdates(const QString& itemId)
    {
        return runTask(m_fx->database.run<int>([itemId](DbConnection& db) {
            return int(db.select<SyncJournalTable>(
                             { QStringLiteral("\"item_id\" = ? AND \"op_type\" = 'update_content'"), { itemId } })
                           .size());
        }));
    }
    int deleteConflicts(const QString& itemId)
    {
        return runTask(m_fx->database.run<int>([itemId](DbConnection& db) {
            return int(db.select<ConflictRecordsTable>(
                             { QStringLiteral("\"item_id\" = ? AND \"kind\" = 'update_delete'"), { itemId } })
                           .size());
        }));
    }
    void markEdited(const QString& itemId)
    {
        const std::optional<DriveItem> item = runTask(m_fx->cache->cachedItem(itemId));
        QVERIFY(item);
        runTask(m_fx->cache->markDirty(*item, QStringLiteral("update_content"), QJsonObject {}));
    }
    // Lets the engine's own writes leave the echo set.
    void passEchoGrace() { m_fx->clock.advanceMsecs(EchoSet::graceMs + 1); }
    // Every change made before is handled once a file written after it has been
    // uploaded: changes leave the watcher in the order they became quiet.
    void drainWithSentinel(const QString& name = QStringLiteral("sentinel.txt"))
    {
        writeFile(m_fx->local(name), "s");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(name), 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
    }
    ManualTimers m_timers;
    std::chrono::milliseconds m_statusReturn = 20ms;
    std::function<void(std::chrono::milliseconds, QObject*, std::function<void()>)> m_statusTimer;

    void startWatching(int maxWatches = 0, std::chrono::milliseconds pairingWindow = 400ms,
        std::chrono::milliseconds debounce = 60ms, std::chrono::milliseconds deletionBatchWindow = 500ms)
    {
        m_fx->watchLocalChanges = true;
        m_fx->debounce = debounce;
        m_fx->pipelineTimings = LocalChangePipeline::Timings {
            pairingWindow, 150ms, m_statusReturn, m_statusTimer, deletionBatchWindow, std::max(5000ms, deletionBatchWindow)
        };
        if (maxWatches > 0) {
            m_fx->watchers = [maxWatches] {
                return std::unique_ptr<DirectoryWatcher>(
                    new InotifyDirectoryWatcher(InotifyDirectoryWatcher::Options { .maxWatches = maxWatches }));
            };
        }
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        // The pull's own writes may still be on their way out of the watcher: an empty
        // file (not sent before the next pull) written after them comes out after them. It
        // goes again before the test begins, so that no test meets it among new files.
        const QString marker = m_fx->local(QStringLiteral("ready"));
        bool markerSeen = false;
        bool markerGone = false;
        const QMetaObject::Connection watching
            = connect(&m_fx->engine->watcher(), &PackageFileWatcher::events, this, [&](const LocalChange& change) {
                  markerSeen = markerSeen || change.path == marker;
                  markerGone = markerGone || (change.path == marker && change.type == LocalChangeType::removed);
              });
        writeFile(marker, "");
        QTRY_VERIFY_WITH_TIMEOUT(markerSeen, 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        QVERIFY(QFile::remove(marker));
        QTRY_VERIFY_WITH_TIMEOUT(markerGone, 10000);
        disconnect(watching);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        passEchoGrace();
    }
    void pullAgain()
    {
        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
    }

private Q_SLOTS:
    void init()
    {
        m_timers = ManualTimers {};
        m_statusReturn = 20ms;
        m_statusTimer = {};
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kChangesDrive, kChangesRoot);
        m_edits = std::make_unique<FakeDriveEdits>(m_fx->service, *m_tree);
    }
    void cleanup()
    {
        if (m_fx->engine)
            runTask(m_fx->engine->stop());
        m_fx.reset();
        m_edits.reset();
        m_tree.reset();
        m_dir.reset();
    }

    // The missing parents are made on the server from the top down, then the file is
    // queued under the deepest one; an empty file waits for content.
    void newFileInNewFoldersCreatesParentsFirst()
    {
        startWatching();
        writeFile(m_fx->local(QStringLiteral("A/B/empty.txt")), "");
        writeFile(m_fx->local(QStringLiteral("A/B/f.txt")), "hello");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("f.txt")), 10000);

        const QList<RecordedRequest> folders = requests("POST");
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("A"));
        QCOMPARE(folders[0].params.value(QStringLiteral("itemId")), kChangesRoot);
        QCOMPARE(folders[1].jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("B"));
        QCOMPARE(folders[1].params.value(QStringLiteral("itemId")), QStringLiteral("new-1"));
        const RecordingUploadQueue::Upload upload = m_fx->uploads.uploads.front();
        QCOMPARE(upload.parentId, QStringLiteral("new-2"));
        QCOMPARE(upload.onConflict, QStringLiteral("rename"));
        QCOMPARE(upload.localPath, m_fx->local(QStringLiteral("A/B/f.txt")));

        drainWithSentinel();
        QVERIFY(!m_fx->uploads.names().contains(QStringLiteral("empty.txt")));
        writeFile(m_fx->local(QStringLiteral("A/B/empty.txt")), "now with content");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("empty.txt")), 10000);
        QCOMPARE(requests("POST").size(), 2);
    }

    // A new file that stays empty is a file all the same (an "__init__.py", a
    // ".gitkeep"): it is noted, and a later pull sends it once, with no bytes. One
    // written meanwhile goes with its content only.
    void newFileThatStaysEmptyIsSentOnce()
    {
        startWatching();
        writeFile(m_fx->local(QStringLiteral("vide.txt")), "");
        writeFile(m_fx->local(QStringLiteral("bientot.txt")), "");
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->engine->newFilesWaiting(), 2, 10000);
        writeFile(m_fx->local(QStringLiteral("bientot.txt")), "le contenu");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("bientot.txt")), 10000);
        QTRY_COMPARE(m_fx->engine->newFilesWaiting(), 1);
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("bientot.txt") });

        pullAgain();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("vide.txt")), 10000);
        QCOMPARE(m_fx->uploads.uploads.back().sizeWhenQueued, 0);
        QCOMPARE(m_fx->engine->newFilesWaiting(), 0);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        pullAgain();
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        QCOMPARE(m_fx->uploads.names(), (QStringList { QStringLiteral("bientot.txt"), QStringLiteral("vide.txt") }));
    }

    // Written slowly, a file is queued only once it holds still, complete.
    void fileBeingWrittenIsQueuedWhenStable()
    {
        startWatching();
        const QString path = m_fx->local(QStringLiteral("big.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        int chunks = 0;
        QTimer writer;
        connect(&writer, &QTimer::timeout, this, [&] {
            file.write(QByteArray(1024, 'x'));
            file.flush();
            if (++chunks == 40) {
                writer.stop();
                file.close();
            }
        });
        // Slower than the debounce, faster than the stability delay.
        writer.start(70);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("big.bin")), 20000);
        QCOMPARE(chunks, 40);
        QCOMPARE(m_fx->uploads.uploads.front().sizeWhenQueued, qint64(40 * 1024));
    }

    // A move or a rename of a mapped file is one server call; the mapping follows it.
    void moveOrRenameIsOneServerCall_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newParent");
        QTest::newRow("move to another folder") << "Docs/a.txt" << QString() << "f1";
        QTest::newRow("rename in place") << "b.txt"
                                         << "b.txt" << QString();
        QTest::newRow("move under another name") << "Docs/b.txt"
                                                 << "b.txt"
                                                 << "f1";
    }
    void moveOrRenameIsOneServerCall()
    {
        QFETCH(QString, target);
        QFETCH(QString, newName);
        QFETCH(QString, newParent);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();

        QVERIFY(QFile::rename(m_fx->local(QStringLiteral("a.txt")), m_fx->local(target)));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        const QJsonObject body = requests("PATCH").front().jsonObject();
        QCOMPARE(body.value(QStringLiteral("name")).toString(), newName);
        QCOMPARE(body.value(QStringLiteral("parentId")).toString(), newParent);
        drainWithSentinel();
        QCOMPARE(requests("PATCH").size(), 1);
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(target));
    }

    // A file of the same size written beside a deleted one is not that file moved when
    // its bytes differ: renamed onto it, the item would keep its old bytes here and the
    // new file's would never reach the service.
    void sameSizeOtherBytesBesideADeletionIsNotAMove()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();
        // Written elsewhere and moved in, the file comes as a creation, as a move does.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString written = elsewhere.filePath(QStringLiteral("other.txt"));
        writeFile(written, "omega");
        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("a.txt"))));
        QVERIFY(QFile::rename(written, m_fx->local(QStringLiteral("other.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("DELETE").size() == 1, 10000);
        drainWithSentinel();
        QVERIFY(requests("PATCH").isEmpty());
        QCOMPARE(m_fx->uploads.names(), (QStringList { QStringLiteral("other.txt"), QStringLiteral("sentinel.txt") }));
    }

    // A new file of the same size still waiting to be sent when another file is renamed
    // beside it: the rename goes to the file that holds the item's bytes, and the new
    // file is sent. Taken for the renamed item, the new file's bytes would stay here
    // alone, and be lost once another client deletes the item.
    void renameBesideAWaitingSameSizeFileTakesTheMatchingBytes()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching(0, 800ms);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString written = elsewhere.filePath(QStringLiteral("new.txt"));
        writeFile(written, "omega");
        QVERIFY(QFile::rename(written, m_fx->local(QStringLiteral("new.txt"))));
        // Past the watcher's quiet time, within the pairing window: the new file waits
        // to be sent when the rename comes.
        QTest::qWait(200);
        QVERIFY(QFile::rename(m_fx->local(QStringLiteral("a.txt")), m_fx->local(QStringLiteral("b.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("new.txt")), 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("new.txt") });
        QCOMPARE(requests("PATCH").size(), 1);
        QCOMPARE(requests("PATCH").front().jsonObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("b.txt"));
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(QStringLiteral("b.txt")));
    }

    // A folder given a new name is one server call; the files inside follow it without
    // being sent again.
    void folderRenameCarriesItsContent()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching();
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        QCOMPARE(
            requests("PATCH").front().jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("Papers"));
        drainWithSentinel();
        QCOMPARE(
            m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(QStringLiteral("Papers/a.txt")));
        QCOMPARE(contentUpdates(QStringLiteral("a")), 0);
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
    }

    // A pull that runs while a folder's rename is still on its way through the watcher
    // leaves the files inside to that rename: taken for moves made unseen, they would
    // make the new folder on the service first, and the rename would find its name taken.
    void pullDuringAFolderRenameLeavesItToTheRename()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f1"), QStringLiteral("b.txt"), "beta, longer");
        // The watcher holds the rename back long enough for a whole pull to run meanwhile.
        startWatching(0, 400ms, 1500ms);
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        pullAgain();
        QVERIFY(requests("PATCH").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        drainWithSentinel();

        const QList<RecordedRequest> patches = requests("PATCH");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.front().params.value(QStringLiteral("itemId")), QStringLiteral("f1"));
        QCOMPARE(patches.front().jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("Papers"));
        QVERIFY(requests("POST").isEmpty());
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
        QCOMPARE(
            m_fx->engine->mappingForItem(QStringLiteral("b"))->localPath, m_fx->local(QStringLiteral("Papers/b.txt")));
    }

    // A rename onto a name another client took on the service a moment ago keeps the
    // item, and what it holds there, under a numbered name that the local copy follows.
    void renameOntoATakenNameKeepsTheItem_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QString>("inside");
        QTest::newRow("folder") << "Docs"
                                << "Papers"
                                << "f1"
                                << "Papers (2)"
                                << "Papers (2)/a.txt";
        QTest::newRow("file") << "Docs/a.txt"
                              << "Docs/b.txt"
                              << "a"
                              << "b (2).txt"
                              << "Docs/b (2).txt";
    }
    void renameOntoATakenNameKeepsTheItem()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, itemId);
        QFETCH(QString, numbered);
        QFETCH(QString, inside);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching();
        // The other client's item, not pulled here yet.
        if (to.endsWith(QStringLiteral(".txt")))
            m_tree->addFile(QStringLiteral("theirs"), QStringLiteral("f1"), QFileInfo(to).fileName(), "theirs");
        else
            m_tree->addFolder(QStringLiteral("theirs"), kChangesRoot, to);
        QVERIFY(QDir().rename(m_fx->local(from), m_fx->local(to)));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 2, 10000);
        drainWithSentinel();

        const QList<RecordedRequest> patches = requests("PATCH");
        QCOMPARE(patches.size(), 2);
        QCOMPARE(patches.back().params.value(QStringLiteral("itemId")), itemId);
        QCOMPARE(patches.back().jsonObject().value(QStringLiteral("name")).toString(), numbered);
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
        pullAgain();
        QCOMPARE(m_fx->read(inside), QByteArray("alpha"));
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(inside));
        QVERIFY(m_fx->engine->existingPathForItem(QStringLiteral("theirs")));
    }

    // A rename the service fails to answer for a moment (a 503 while it restarts) is
    // sent again, not turned into a deletion and an upload: deleting a folder there
    // takes with it what other clients put in it since this one last looked.
    void renameMetByAPassingOutageKeepsTheItem_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("theirs");
        QTest::newRow("folder") << "Docs"
                                << "Papers"
                                << "f1"
                                << "Papers/theirs.txt";
        QTest::newRow("file") << "Docs/a.txt"
                              << "Docs/b.txt"
                              << "a"
                              << "Docs/theirs.txt";
    }
    void renameMetByAPassingOutageKeepsTheItem()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, itemId);
        QFETCH(QString, theirs);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching();
        // Another client's file, not pulled here yet.
        m_tree->addFile(QStringLiteral("theirs"), QStringLiteral("f1"), QStringLiteral("theirs.txt"), "theirs");
        m_edits->patchesFailing = 1;
        QVERIFY(QDir().rename(m_fx->local(from), m_fx->local(to)));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 2, 15000);
        drainWithSentinel();
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
        QCOMPARE(m_tree->node(itemId).name, QFileInfo(to).fileName());
        pullAgain();
        QCOMPARE(m_fx->read(theirs), QByteArray("theirs"));
        QVERIFY(!QFileInfo::exists(m_fx->local(from)));
    }

    // A file written in a folder just before the folder is renamed is looked for at its
    // old path when its creation comes due; it is still sent, from its new path.
    void fileMadeJustBeforeItsFolderMovesIsSent()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        startWatching();
        writeFile(m_fx->local(QStringLiteral("Docs/new.txt")), "fresh");
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("new.txt")), 10000);
        const RecordingUploadQueue::Upload upload = m_fx->uploads.uploads.front();
        QCOMPARE(upload.localPath, m_fx->local(QStringLiteral("Papers/new.txt")));
        QCOMPARE(upload.parentId, QStringLiteral("f1"));
    }

    // A file written in a folder that a pull then moves, because the folder moved on
    // the service, is no longer where its creation looks for it; it is still sent, once,
    // from where the pull put it.
    void fileMadeJustBeforeAPullMovesItsFolderIsSent()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFolder(QStringLiteral("f2"), kChangesRoot, QStringLiteral("Archive"));
        // Long enough for the pull to move the folder while the creation still waits.
        startWatching(0, 3000ms);
        writeFile(m_fx->local(QStringLiteral("Docs/new.txt")), "fresh");
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->engine->pipeline().isIdle(), 10000);
        m_tree->move(QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("Papers"));
        pullAgain();
        QVERIFY(QFileInfo::exists(m_fx->local(QStringLiteral("Archive/Papers/new.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("new.txt")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 15000);
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("new.txt") });
        const RecordingUploadQueue::Upload upload = m_fx->uploads.uploads.front();
        QCOMPARE(upload.localPath, m_fx->local(QStringLiteral("Archive/Papers/new.txt")));
        QCOMPARE(upload.parentId, QStringLiteral("f1"));
    }

    // What the user makes while a pull is under way is sent, and sent again when its
    // upload fails before the pull ends; what the pull writes (a folder, its file, a file
    // at the root) is never sent back, neither by the watcher nor by the look for unsent
    // files after that pull or the next one.
    void madeDuringAPullIsSentAndThePullsOwnWritesAreNot()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f1"), QStringLiteral("b.txt"), "beta");
        const QByteArray slowContent(5000, 's');
        m_tree->addFile(QStringLiteral("slow"), kChangesRoot, QStringLiteral("slow.bin"), slowContent);
        FakeMirrorTree& tree = *m_tree;
        m_fx->service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                const FakeResponse whole = FakeResponse::raw(200, tree.node(id).content, "application/octet-stream");
                return id == QLatin1String("slow") ? whole.holdAfter(10) : whole;
            });
        QCoro::Task<> pulling = m_fx->engine->rescanAll();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->service.heldCount() == 1, 10000);
        QVERIFY(m_fx->engine->pullUnderWay());
        writeFile(m_fx->local(QStringLiteral("mine.txt")), "made during the pull");
        writeFile(m_fx->local(QStringLiteral("Mine/deep.txt")), "in a folder made during the pull");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("mine.txt")), 10000);
        runTask(m_fx->engine->handleUploadCompletion(
            kChangesDrive, kChangesRoot, m_fx->local(QStringLiteral("mine.txt")), std::nullopt));
        QVERIFY(m_fx->engine->pullUnderWay());
        QVERIFY(waitUntil(
            [&] {
                m_fx->service.releaseHeld();
                return !m_fx->engine->pullUnderWay();
            },
            30000));
        runTask(std::move(pulling), 30000);
        QCOMPARE(m_fx->read(QStringLiteral("slow.bin")), slowContent);
        QCOMPARE(m_fx->read(QStringLiteral("Docs/b.txt")), QByteArray("beta"));
        drainWithSentinel();
        passEchoGrace();
        pullAgain();
        drainWithSentinel(QStringLiteral("sentinel-2.txt"));

        QStringList sent = m_fx->uploads.names();
        sent.sort();
        QCOMPARE(sent,
            (QStringList { QStringLiteral("deep.txt"), QStringLiteral("mine.txt"), QStringLiteral("mine.txt"),
                QStringLiteral("sentinel-2.txt"), QStringLiteral("sentinel.txt") }));
        const QList<RecordedRequest> folders = requests("POST");
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders.front().jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
        for (const char* item : { "a", "b", "slow" })
            QCOMPARE(contentUpdates(QString::fromLatin1(item)), 0);
    }

    // After a restart the queue resumes a new file's upload that the ended process left,
    // and the mirror's first look announces the same file as unsent. The upload ends
    // while that announcement waits its turn: the item it made stands for the file, and
    // nothing goes again as the item's update.
    void uploadResumedAfterARestartIsNotSentAgainAsAnEdit()
    {
        const QString path = m_fx->local(QStringLiteral("reprise.txt"));
        writeFile(path, "envoye avant l'arret");
        m_fx->uploads.pending = QStringList { path };
        m_fx->pipelineTimings = LocalChangePipeline::Timings { 2000ms, 150ms, m_statusReturn, m_statusTimer, 500ms, 5000ms };
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(!m_fx->engine->pipeline().isIdle());

        m_tree->addFile(QStringLiteral("up"), kChangesRoot, QStringLiteral("reprise.txt"), "envoye avant l'arret");
        runTask(m_fx->engine->handleUploadCompletion(kChangesDrive, kChangesRoot, path, QStringLiteral("up")));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        pullAgain();

        QCOMPARE(contentUpdates(QStringLiteral("up")), 0);
        QCOMPARE(m_fx->uploads.names(), QStringList());
        QCOMPARE(m_fx->read(QStringLiteral("reprise.txt")), QByteArray("envoye avant l'arret"));
    }

    // The queue resumes its uploads at launch, before the mirror runs or has its drive:
    // an upload that ends then is the file's item once the mapping is read, not a new file.
    void uploadEndedBeforeTheMappingIsReadIsNotSentAgain_data()
    {
        QTest::addColumn<bool>("engineRunning");
        QTest::newRow("mirror not started") << false;
        QTest::newRow("mirror without its drive") << true;
    }
    void uploadEndedBeforeTheMappingIsReadIsNotSentAgain()
    {
        QFETCH(bool, engineRunning);
        const QString path = m_fx->local(QStringLiteral("reprise.txt"));
        writeFile(path, "envoye au lancement");
        m_fx->makeEngine();
        if (engineRunning)
            runTask(m_fx->engine->start());
        m_tree->addFile(QStringLiteral("up"), kChangesRoot, QStringLiteral("reprise.txt"), "envoye au lancement");
        runTask(m_fx->engine->handleUploadCompletion(kChangesDrive, kChangesRoot, path, QStringLiteral("up")));
        QVERIFY(m_fx->startAndPull(*m_tree));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        pullAgain();

        QCOMPARE(m_fx->uploads.names(), QStringList());
        QCOMPARE(contentUpdates(QStringLiteral("up")), 0);
        const std::optional<LocalFileMapping> mapping = m_fx->engine->mappingForItem(QStringLiteral("up"));
        QVERIFY(mapping);
        QCOMPARE(mapping->localPath, path);
        QCOMPARE(m_fx->read(QStringLiteral("reprise.txt")), QByteArray("envoye au lancement"));
    }

    // The look after the first pull announces a file the queue resumed; while the queue's
    // list is read, that upload ends and maps the file. It is not sent a second time.
    void uploadMappedWhileTheQueueIsReadIsNotSentAgain()
    {
        const QString path = m_fx->local(QStringLiteral("reprise.txt"));
        writeFile(path, "envoye avant l'arret");
        m_fx->uploads.pending = QStringList { path };
        m_fx->uploads.pendingReadTime = 800ms;
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.pendingReads > 0, 10000);

        m_tree->addFile(QStringLiteral("up"), kChangesRoot, QStringLiteral("reprise.txt"), "envoye avant l'arret");
        runTask(m_fx->engine->handleUploadCompletion(kChangesDrive, kChangesRoot, path, QStringLiteral("up")));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        pullAgain();

        QCOMPARE(m_fx->uploads.names(), QStringList());
        QCOMPARE(contentUpdates(QStringLiteral("up")), 0);
        const std::optional<LocalFileMapping> mapping = m_fx->engine->mappingForItem(QStringLiteral("up"));
        QVERIFY(mapping);
        QCOMPARE(mapping->localPath, path);
    }

    // An upload the queue gave up on asks for no pull of its own; the next pull sends it
    // again, rather than leaving it on this machine alone.
    void failedUploadIsSentAgain()
    {
        startWatching();
        writeFile(m_fx->local(QStringLiteral("new.txt")), "fresh");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("new.txt")), 10000);
        QSignalSpy statuses(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged);
        runTask(m_fx->engine->handleUploadCompletion(
            kChangesDrive, kChangesRoot, m_fx->local(QStringLiteral("new.txt")), std::nullopt));
        drainWithSentinel();
        for (const QList<QVariant>& status : std::as_const(statuses))
            QVERIFY(status.first().value<LocalSyncStatus>() != LocalSyncStatus::downloading);
        QCOMPARE(m_fx->uploads.names().count(QStringLiteral("new.txt")), 1);
        pullAgain();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().count(QStringLiteral("new.txt")) == 2, 10000);
    }

    // A removal with no creation is sent after the pairing window; what the server
    // answers decides what the mirror keeps.
    void removalIsSentAsDeletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << 204 << false;
        QTest::newRow("already gone") << 404 << false;
        QTest::newRow("refused") << 403 << true;
    }
    void removalIsSentAsDeletion()
    {
        QFETCH(int, status);
        QFETCH(bool, refused);
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        m_edits->deleteStatus.insert(QStringLiteral("a"), status);
        startWatching();
        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("a.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("DELETE").size() == 1, 10000);
        QCOMPARE(requests("DELETE").front().params.value(QStringLiteral("itemId")), QStringLiteral("a"));
        drainWithSentinel();
        QCOMPARE(m_fx->engine->refusedDeletions().contains(QStringLiteral("a")), refused);
        if (refused) {
            QCOMPARE(m_fx->engine->refusedDeletions().value(QStringLiteral("a")), QStringLiteral("a.txt"));
            // Still mapped: the next pull brings the file back.
            pullAgain();
            QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha"));
        } else {
            QVERIFY(!runTask(m_fx->cache->cachedItem(QStringLiteral("a"))));
        }
    }

    // A file deleted on the service whose local copy cannot go (its folder read-only): it
    // stays the item's, the look for new files never sends it back to the service, and
    // the pull after the folder is writable again removes it.
    void localCopyThatCannotGoIsRemovedLater()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f1"), QStringLiteral("b.txt"), "beta");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QByteArray docs = QFile::encodeName(m_fx->local(QStringLiteral("Docs")));
        if (::mount(docs.constData(), docs.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no bind mount can be made here");
        auto unmount = qScopeGuard([docs] { ::umount2(docs.constData(), MNT_DETACH); });
        QCOMPARE(::mount(nullptr, docs.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        m_tree->remove(QStringLiteral("a"));

        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("Docs/a.txt")), QByteArray("alpha"));
        passEchoGrace();
        pullAgain();
        QVERIFY(m_fx->uploads.uploads.isEmpty());

        unmount.dismiss();
        QCOMPARE(::umount2(docs.constData(), MNT_DETACH), 0);
        passEchoGrace();
        pullAgain();
        QCOMPARE(m_fx->listing(), (QStringList { QStringLiteral("Docs/"), QStringLiteral("Docs/b.txt") }));
        QVERIFY(m_fx->uploads.uploads.isEmpty());
        QVERIFY(requests("DELETE").isEmpty());
    }

    // An edit the watcher recorded, then a pull before the push: the pull's look at the
    // journal finds the same edit, and one update waits, not a second that would send the
    // same bytes again. Once the push has taken it, a new edit is an update of its own.
    void editSeenAgainByAPullIsOneUpdate()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();
        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, edited");
        QTRY_COMPARE_WITH_TIMEOUT(contentUpdates(QStringLiteral("a")), 1, 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        pullAgain();
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        QCOMPARE(contentUpdates(QStringLiteral("a")), 1);

        SyncJournalStore outbox(m_fx->database);
        const std::vector<SyncJournalData> waiting = runTask(outbox.all());
        QCOMPARE(waiting.size(), std::size_t(1));
        QVERIFY(runTask(outbox.claim(waiting.front().seq)));
        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, edited during the push");
        QTRY_COMPARE_WITH_TIMEOUT(contentUpdates(QStringLiteral("a")), 2, 10000);
    }

    // A folder deleted and a file made under its name (or the reverse) faster than the
    // watcher tells them apart: the old item is deleted as the user did, the new entry is
    // sent as new, and neither a file's bytes go to the folder's item nor files into the
    // file's item.
    void entryReplacedByTheOtherKind_data()
    {
        QTest::addColumn<bool>("folderToFile");
        QTest::newRow("folder replaced by a file") << true;
        QTest::newRow("file replaced by a folder") << false;
    }
    void entryReplacedByTheOtherKind()
    {
        QFETCH(bool, folderToFile);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("n"), kChangesRoot, QStringLiteral("notes"), "notes du service");
        startWatching();
        const QString docs = m_fx->local(QStringLiteral("Docs"));
        const QString notes = m_fx->local(QStringLiteral("notes"));
        const QString oldItem = folderToFile ? QStringLiteral("f1") : QStringLiteral("n");
        if (folderToFile) {
            QVERIFY(QDir(docs).removeRecursively());
            writeFile(docs, "un fichier a la place");
        } else {
            QVERIFY(QFile::remove(notes));
            writeFile(notes + QStringLiteral("/dedans.txt"), "dans un dossier");
        }

        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(oldItem), 10000);
        drainWithSentinel();
        pullAgain();
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());

        QCOMPARE(contentUpdates(oldItem), 0);
        if (folderToFile) {
            QCOMPARE(m_fx->read(QStringLiteral("Docs")), QByteArray("un fichier a la place"));
            QVERIFY(m_fx->uploads.names().contains(QStringLiteral("Docs")));
            QVERIFY(!deletionSent(QStringLiteral("n")));
        } else {
            QCOMPARE(m_fx->read(QStringLiteral("notes/dedans.txt")), QByteArray("dans un dossier"));
            const auto inside = std::find_if(m_fx->uploads.uploads.cbegin(), m_fx->uploads.uploads.cend(),
                [](const RecordingUploadQueue::Upload& upload) { return upload.overrideName == QLatin1String("dedans.txt"); });
            QVERIFY(inside != m_fx->uploads.uploads.cend());
            const std::optional<QString> folderId = m_fx->engine->existingPathForItem(inside->parentId)
                ? std::optional<QString>(inside->parentId)
                : std::nullopt;
            QVERIFY2(folderId, qPrintable(inside->parentId));
            QCOMPARE(m_fx->engine->existingPathForItem(*folderId), std::optional(notes));
            QVERIFY(!deletionSent(QStringLiteral("f1")));
        }
        for (const RecordingUploadQueue::Upload& upload : std::as_const(m_fx->uploads.uploads))
            QVERIFY2(upload.parentId != oldItem, qPrintable(upload.overrideName));
    }

    // A file put back at its path after its removal came due, before the deletion went
    // out (restored from the trash, written again by a program that deletes first): the
    // item is not deleted on the service, no deletion conflict is made up, and the bytes
    // put back stay the item's.
    void fileBackBeforeItsDeletionIsSentKeepsItsItem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("restored as it was") << QByteArray("alpha");
        QTest::newRow("written again, edited") << QByteArray("alpha, revu");
    }
    void fileBackBeforeItsDeletionIsSentKeepsItsItem()
    {
        QFETCH(QByteArray, bytes);
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        // The removal comes due after 400 ms and waits 3 s for others to weigh with it.
        startWatching(0, 400ms, 60ms, 3000ms);
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        QTemporaryDir trash;
        QVERIFY(QFile::rename(path, trash.filePath(QStringLiteral("a.txt"))));
        QTest::qWait(1200);
        QVERIFY(requests("DELETE").isEmpty());
        writeFile(trash.filePath(QStringLiteral("a.txt")), bytes);
        QVERIFY(QFile::rename(trash.filePath(QStringLiteral("a.txt")), path));
        QTest::qWait(3000);
        drainWithSentinel();
        QVERIFY(requests("DELETE").isEmpty());
        QCOMPARE(deleteConflicts(QStringLiteral("a")), 0);
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), bytes);
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a")).value_or(LocalFileMapping {}).localPath, path);
        QVERIFY(!m_fx->uploads.names().contains(QStringLiteral("a.txt")));
    }

    // A pull that listed the folders before this client's deletion of a folder landed
    // does not make the folder again: it would stay here alone. A pull started after
    // the deletion takes what the service lists again (restored elsewhere).
    void folderDeletedHereIsNotMadeAgainByAnEarlierListing()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching();
        QVERIFY(QDir(m_fx->local(QStringLiteral("Docs"))).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(QStringLiteral("f1")), 10000);
        drainWithSentinel();
        // What a listing taken before the deletion still holds.
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        pullAgain();
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("Docs"))));
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("Docs/a.txt")), QByteArray("alpha"));
    }

    // A pull while a folder's deletion waits in the queue behind another change (here a
    // rename waiting for its answer) does not make the folder again: once the deletion
    // lands, that copy would stay on this side alone.
    void pullDoesNotMakeAgainAFolderWhoseDeletionWaitsItsTurn()
    {
        const auto pairingWindow = 1500ms;
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("b"), kChangesRoot, QStringLiteral("b.txt"), "beta");
        startWatching(0, pairingWindow);
        m_edits->patchDelayMs = 5000;
        const QString folder = m_fx->local(QStringLiteral("Docs"));
        QVERIFY(QDir(folder).removeRecursively());
        QElapsedTimer sinceDeletion;
        sinceDeletion.start();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().tracks(folder), 10000);
        QVERIFY(QFile::rename(m_fx->local(QStringLiteral("b.txt")), m_fx->local(QStringLiteral("c.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        // The deletion's window ends while the rename still waits for its answer.
        QTest::qWait(int(std::max<qint64>(0, pairingWindow.count() + 400 - sinceDeletion.elapsed())));
        QVERIFY(requests("DELETE").isEmpty());
        pullAgain();
        QVERIFY(!QFileInfo::exists(folder));
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(QStringLiteral("f1")), 15000);
        drainWithSentinel();
        pullAgain();
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A folder made a moment before the user renames another beside it is not taken for
    // the rename: the renamed folder, holding the files, is.
    void newFolderBesideARenamedOneIsNotItsRename()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching(0, 1500ms);
        QVERIFY(QDir().mkdir(m_fx->local(QStringLiteral("New"))));
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        QCOMPARE(requests("PATCH").front().jsonObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("Papers"));
        QTRY_VERIFY_WITH_TIMEOUT(requests("POST").size() == 1, 10000);
        QCOMPARE(requests("POST").front().jsonObject().value(QStringLiteral("name")).toString(), QStringLiteral("New"));
        drainWithSentinel();
        const std::optional<LocalFileMapping> moved = m_fx->engine->mappingForItem(QStringLiteral("a"));
        QVERIFY(moved);
        QCOMPARE(moved->localPath, m_fx->local(QStringLiteral("Papers/a.txt")));
    }

    // A file deleted in a folder just before the folder is renamed: the deletion is sent
    // as well as the rename, and the file does not come back at the next pull.
    void fileDeletedJustBeforeItsFolderIsRenamedStaysDeleted()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("k"), QStringLiteral("f1"), QStringLiteral("keep.txt"), "kept");
        startWatching(0, 1500ms);
        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("Docs/a.txt"))));
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(QStringLiteral("a")), 10000);
        drainWithSentinel();
        pullAgain();
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("Papers/a.txt"))));
        QCOMPARE(m_fx->read(QStringLiteral("Papers/keep.txt")), QByteArray("kept"));
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("a")));
    }

    // A folder renamed here while a pull waits for the listing that still holds its old
    // name: once the rename is answered, the pull does not make the old folder again,
    // which would draw the file inside back there and drop the copy at the new name.
    void folderRenamedWhileItsParentIsListedIsNotMadeAgain()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        startWatching();
        const auto rootListings = [this] {
            const QList<RecordedRequest> all = m_fx->service.requests();
            return std::count_if(all.cbegin(), all.cend(), [](const RecordedRequest& request) {
                return request.method == "GET" && request.path.endsWith(QStringLiteral("/children"))
                    && request.params.value(QStringLiteral("itemId")) == kChangesRoot;
            });
        };
        const auto listedBefore = rootListings();
        m_tree->listingDelayMs.insert(kChangesRoot, 2000);
        QCoro::Task<> pulling = m_fx->engine->rescanAll();
        QTRY_VERIFY_WITH_TIMEOUT(rootListings() > listedBefore, 10000);
        m_tree->listingDelayMs.clear();
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), m_fx->local(QStringLiteral("Papers"))));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        runTask(std::move(pulling), 60000);
        QVERIFY(m_fx->settle());
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("Docs"))));
        QCOMPARE(m_fx->read(QStringLiteral("Papers/a.txt")), QByteArray("alpha"));
        pullAgain();
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("Docs"))));
        QCOMPARE(m_fx->read(QStringLiteral("Papers/a.txt")), QByteArray("alpha"));
    }

    // The user's edit or deletion made just after the pull wrote the file is the user's,
    // not the echo of the download: it is sent, instead of the file coming back (or
    // keeping other bytes) at the next pull.
    // A mapped file edited before any pull brought its item into the cache (a file this
    // engine had just uploaded): the service is asked for the item, and the edit goes as
    // a content update of it, never as a second file; only an item the service no
    // longer has makes the file go as a new one.
    void editOfAMappedFileMissingFromTheCache_data()
    {
        QTest::addColumn<bool>("goneFromService");
        QTest::newRow("item on the service") << false;
        QTest::newRow("item gone") << true;
    }
    void editOfAMappedFileMissingFromTheCache()
    {
        QFETCH(bool, goneFromService);
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        m_tree->serveContentUpdates(m_fx->service);
        if (goneFromService)
            m_fx->service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"),
                FakeResponse::error(404, QStringLiteral("introuvable"), QStringLiteral("ITEM_NOT_FOUND")));
        startWatching();
        runTask(m_fx->cache->deleteItem(QStringLiteral("a")));
        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, edited");
        drainWithSentinel();
        QCOMPARE(contentUpdates(QStringLiteral("a")), goneFromService ? 0 : 1);
        QCOMPARE(m_fx->uploads.names().contains(QStringLiteral("a.txt")), goneFromService);
    }

    void userChangeRightAfterADownloadIsSent_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("asItLands");
        QTest::newRow("edited") << false << false;
        QTest::newRow("edited before the pull resumes") << false << true;
        QTest::newRow("deleted") << true << false;
    }
    void userChangeRightAfterADownloadIsSent()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, asItLands);
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();
        m_tree->node(QStringLiteral("a")).content = "alpha, v2\n";
        if (asItLands) {
            // The write lands between the download's rename and the pull's next step.
            m_fx->engine->downloader().setStageObserver([](MirrorDownloader::Stage stage, const QString& at) {
                if (stage != MirrorDownloader::Stage::renamed)
                    return;
                QFile file(at);
                if (file.open(QIODevice::Append))
                    file.write("mine\n");
            });
            pullAgain();
            m_fx->engine->downloader().setStageObserver({});
            QTRY_COMPARE_WITH_TIMEOUT(contentUpdates(QStringLiteral("a")), 1, 10000);
            return;
        }
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha, v2\n"));
        // The download's own events pass first; the grace does not end, as the clock
        // stands still.
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        if (!deleted) {
            writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, v2\nmine\n");
            QTRY_COMPARE_WITH_TIMEOUT(contentUpdates(QStringLiteral("a")), 1, 10000);
            return;
        }
        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("a.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(QStringLiteral("a")), 10000);
        drainWithSentinel();
        pullAgain();
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("a.txt"))));
    }

    // A pull while a removal waits for its pairing window does not write the file back:
    // it would undo the deletion, or stay as a second copy once a move lands.
    void pullDoesNotWriteBackARemovalUnderWay()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching(0, 3000ms);
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().tracks(path), 10000);
        pullAgain();
        QVERIFY(!QFileInfo::exists(path));
        QTRY_VERIFY_WITH_TIMEOUT(requests("DELETE").size() == 1, 10000);
        pullAgain();
        QVERIFY(!QFileInfo::exists(path));
    }

    // A removal weighed against a file that came in is held by the watcher or the
    // pipeline at every turn until its move is sent: a pull that found it held by
    // neither, between the two, would write the item back and leave a second copy.
    void removalStaysHeldWhileItIsPaired()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching(0, 3000ms);
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        const QString movedTo = m_fx->local(QStringLiteral("b.txt"));
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        writeFile(elsewhere.filePath(QStringLiteral("b.txt")), "alpha");
        QVERIFY(QFile::rename(elsewhere.filePath(QStringLiteral("b.txt")), movedTo));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().tracks(movedTo), 10000);

        int turnsUnheld = 0;
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!QFileInfo::exists(path) && requests("PATCH").isEmpty() && !m_fx->engine->pipeline().tracks(path)
                && !m_fx->engine->watcher().hasPending(path))
                ++turnsUnheld;
        });
        probe.start();
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY_WITH_TIMEOUT(requests("PATCH").size() == 1, 10000);
        probe.stop();
        QCOMPARE(turnsUnheld, 0);
        QVERIFY(requests("DELETE").isEmpty());
    }

    // Deleting a file whose edits still wait for the server deletes the item there: the
    // user threw the edits away with the file. Held back, the deletion never went, and
    // the next pull wrote the file back. The waiting edits are cancelled, not left to
    // fail against an item that is gone, and no conflict is made of the user's own edit.
    void deletingAFileWithWaitingEditsSendsTheDeletion_data()
    {
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("file") << false;
        QTest::newRow("folder holding the file") << true;
    }
    void deletingAFileWithWaitingEditsSendsTheDeletion()
    {
        QFETCH(bool, inFolder);
        m_tree->addFolder(QStringLiteral("f"), kChangesRoot, QStringLiteral("f"));
        m_tree->addFile(QStringLiteral("a"), inFolder ? QStringLiteral("f") : kChangesRoot, QStringLiteral("a.txt"),
            "alpha");
        startWatching();
        const QString path = m_fx->local(inFolder ? QStringLiteral("f/a.txt") : QStringLiteral("a.txt"));
        QVERIFY(QFileInfo::exists(path));
        writeFile(path, "alpha and an edit");
        QTRY_VERIFY_WITH_TIMEOUT(contentUpdates(QStringLiteral("a")) == 1, 10000);
        QVERIFY(runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("a"))));
        if (inFolder)
            QVERIFY(QDir(m_fx->local(QStringLiteral("f"))).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
        const QString deleted = inFolder ? QStringLiteral("f") : QStringLiteral("a");
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(deleted), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("a"))), 10000);
        QCOMPARE(deleteConflicts(QStringLiteral("a")), 0);
        pullAgain();
        QVERIFY(!QFileInfo::exists(path));
    }

    // The engine's own downloads, conflict copies and folder creations come back from
    // the watcher and are ignored; a user's edit of a mapped file becomes a content
    // update.
    void ownWritesAreNotSentBack()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        startWatching();
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f1"), QStringLiteral("b.txt"), "beta");
        m_tree->node(QStringLiteral("a")).content = "alpha, from the server";
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("Docs/b.txt")), QByteArray("beta"));
        drainWithSentinel();
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("sentinel.txt") });
        QVERIFY(requests("POST").isEmpty());
        QCOMPARE(contentUpdates(QStringLiteral("a")), 0);
        QCOMPARE(contentUpdates(QStringLiteral("b")), 0);

        passEchoGrace();
        writeFile(m_fx->local(QStringLiteral("Docs/b.txt")), "beta, edited here");
        QTRY_VERIFY_WITH_TIMEOUT(contentUpdates(QStringLiteral("b")) == 1, 10000);
    }

    // "synced" comes back 1.5 s after a change was handled, not before; a pause in
    // between keeps it away.
    void syncedReturnsAfterTheChangeIsHandled()
    {
        ManualTimers& timers = m_timers;
        m_statusReturn = LocalChangePipeline::Timings {}.statusReturn;
        m_statusTimer = timers.source();
        startWatching();
        timers.advance(m_statusReturn); // the start-up marker's own return
        QList<LocalSyncStatus> statuses;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&statuses](LocalSyncStatus status) { statuses.append(status); });

        writeFile(m_fx->local(QStringLiteral("doc.txt")), "hello");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("doc.txt")), 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        QCOMPARE(statuses, QList { LocalSyncStatus::uploading });
        timers.advance(m_statusReturn - 1ms);
        QCOMPARE(statuses, QList { LocalSyncStatus::uploading });
        timers.advance(1ms);
        QCOMPARE(statuses, (QList { LocalSyncStatus::uploading, LocalSyncStatus::synced }));

        writeFile(m_fx->local(QStringLiteral("other.txt")), "more");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("other.txt")), 10000);
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        runTask(m_fx->engine->pause());
        timers.advance(m_statusReturn);
        QCOMPARE(statuses.last(), LocalSyncStatus::uploading);
    }

    // A burst far beyond the system's event queue overflows it for real: the warning is
    // raised and the rescan that follows finds every file the lost events announced.
    void queueOverflowRescansTheFolder()
    {
        QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
        if (!limitFile.open(QIODevice::ReadOnly))
            QSKIP("the size of the inotify queue is unknown here");
        const int limit = limitFile.readAll().trimmed().toInt();
        if (limit <= 0 || limit > 1'000'000)
            QSKIP("the inotify queue is too large to overflow in a test");
        startWatching();
        // The watcher reads nothing until the event loop runs again: the queue fills with
        // the churn of an excluded file (three events a turn), then loses the rest.
        const QByteArray churn = QFile::encodeName(m_fx->local(QStringLiteral("churn.tmp")));
        for (int turn = 0; turn < limit / 3 + 100; ++turn) {
            const int fd = ::open(churn.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
            QCOMPARE(::unlink(churn.constData()), 0);
        }
        QStringList made;
        for (int i = 0; i < 40; ++i) {
            made.append(QStringLiteral("burst-%1.txt").arg(i));
            writeFile(m_fx->local(QStringLiteral("Burst/") + made.last()), "content");
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            m_fx->engine->watchTrouble(), std::optional(DirectoryWatcher::Trouble::overflow), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(made.cbegin(), made.cend(),
                                     [this](const QString& name) { return m_fx->uploads.names().contains(name); }),
            30000);
        QCOMPARE(m_fx->uploads.names().count(made.first()), 1);
    }

    // Folders beyond the watch limit: the warning is raised and a rescan finds the
    // files that no event announced.
    void watchLimitRescansTheFolder()
    {
        writeFile(m_fx->local(QStringLiteral("Local/Deep/unseen.txt")), "made before the start");
        startWatching(1);
        QCOMPARE(m_fx->engine->watchTrouble(), std::optional(DirectoryWatcher::Trouble::watchLimit));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("unseen.txt")), 10000);
        const QList<RecordedRequest> folders = requests("POST");
        QCOMPARE(folders.size(), 2);
        QCOMPARE(m_fx->uploads.uploads.front().parentId, QStringLiteral("new-2"));
    }
};

// The passes around the walk: the journal against the disk, offline moves, the removal
// of vanished items and its guard.
class MirrorReconciliationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;
    std::unique_ptr<FakeDriveEdits> m_edits;

    void pullAgain()
    {
        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
    }
    void restart()
    {
        runTask(m_fx->engine->stop());
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
    }
    std::optional<LocalMirrorRow> row(const QString& relative)
    {
        return runTask(m_fx->journal->byPath(kChangesDrive, m_fx->local(relative)));
    }
    int contentUpdates(const QString& itemId)
    {
        return runTask(m_fx->database.run<int>([itemId](DbConnection& db) {
            return int(db.select<SyncJournalTable>(
                             { QStringLiteral("\"item_id\" = ? AND \"op_type\" = 'update_content'"), { itemId } })
                           .size());
        }));
    }
    void addFiles(int count, const QString& prefix)
    {
        for (int i = 0; i < count; ++i)
            m_tree->addFile(prefix + QString::number(i), kChangesRoot, prefix + QString::number(i) + ".txt", "x");
    }
    void removeFiles(int count, const QString& prefix)
    {
        for (int i = 0; i < count; ++i)
            m_tree->remove(prefix + QString::number(i));
    }
    int filesLeft(int count, const QString& prefix) const
    {
        int left = 0;
        for (int i = 0; i < count; ++i)
            left += QFileInfo::exists(m_fx->local(prefix + QString::number(i) + ".txt")) ? 1 : 0;
        return left;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kChangesDrive, kChangesRoot);
        m_edits = std::make_unique<FakeDriveEdits>(m_fx->service, *m_tree);
    }
    void cleanup()
    {
        if (m_fx->engine)
            runTask(m_fx->engine->stop());
        m_fx.reset();
        m_edits.reset();
        m_tree.reset();
        m_dir.reset();
    }

    // A file edited while the engine was away becomes a content update; one deleted
    // both sides leaves the journal.
    void journalPassSendsOfflineEditsAndDropsStaleRows()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("g"), kChangesRoot, QStringLiteral("gone.txt"), "gone");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());

        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, edited offline");
        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("gone.txt"))));
        m_tree->remove(QStringLiteral("g"));
        runTask(m_fx->cache->deleteItem(QStringLiteral("g")));
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(contentUpdates(QStringLiteral("a")), 1);
        // The edit is kept, not replaced by the server's version.
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha, edited offline"));
        QVERIFY(!row(QStringLiteral("gone.txt")));
    }

    // The watcher queued the offline edit already: its update waits for the network or is
    // being sent, and reads the file as it is. The next pull's look at the journal finds
    // the file edited and queues nothing more, or the service would get the bytes twice.
    void journalPassLeavesAnEditAlreadyOnItsWay_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("waiting for the network") << "failed";
        QTest::newRow("being sent") << "inflight";
    }
    void journalPassLeavesAnEditAlreadyOnItsWay()
    {
        QFETCH(QString, state);
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());
        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha, edited offline");
        const std::optional<DriveItem> item = runTask(m_fx->cache->cachedItem(QStringLiteral("a")));
        QVERIFY(item);
        runTask(m_fx->cache->markDirty(*item, QStringLiteral("update_content"),
            QJsonObject { { QStringLiteral("localPath"), m_fx->local(QStringLiteral("a.txt")) } }));
        runTask(m_fx->database.run<void>([state](DbConnection& db) {
            db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"state\" = ?, \"last_error\" = '[NET] NetworkFailure'"),
                { state });
        }));
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(contentUpdates(QStringLiteral("a")), 1);
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha, edited offline"));
    }

    // A folder replaced by a file of its name while the application was closed (or a file
    // by a folder): at the next start the old item is deleted as any removal is, the new
    // entry goes as new, and nothing of either side is lost. A folder that takes more
    // than twenty items with it waits for the user's answer like any mass deletion.
    void entryReplacedWhileClosedIsSentAsNew_data()
    {
        QTest::addColumn<bool>("folderToFile");
        QTest::addColumn<int>("filesInFolder");
        QTest::newRow("folder replaced by a file") << true << 1;
        QTest::newRow("file replaced by a folder") << false << 1;
        QTest::newRow("folder of 21 files replaced by a file") << true << 21;
    }
    void entryReplacedWhileClosedIsSentAsNew()
    {
        QFETCH(bool, folderToFile);
        QFETCH(int, filesInFolder);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        for (int i = 0; i < filesInFolder; ++i)
            m_tree->addFile(
                QStringLiteral("a%1").arg(i), QStringLiteral("f1"), QStringLiteral("a%1.txt").arg(i), "alpha");
        m_tree->addFile(QStringLiteral("n"), kChangesRoot, QStringLiteral("notes"), "notes du service");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());
        const QString oldItem = folderToFile ? QStringLiteral("f1") : QStringLiteral("n");
        if (folderToFile) {
            QVERIFY(QDir(m_fx->local(QStringLiteral("Docs"))).removeRecursively());
            writeFile(m_fx->local(QStringLiteral("Docs")), "un fichier a la place");
        } else {
            QVERIFY(QFile::remove(m_fx->local(QStringLiteral("notes"))));
            writeFile(m_fx->local(QStringLiteral("notes/dedans.txt")), "dans un dossier");
        }

        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        const auto deletionSent = [this](const QString& itemId) {
            const QList<RecordedRequest> deletes
                = m_fx->service.requestsTo("DELETE", QStringLiteral("/api/v1/drives/:d/items/:i"));
            return std::any_of(deletes.cbegin(), deletes.cend(), [&itemId](const RecordedRequest& request) {
                return request.params.value(QStringLiteral("itemId")) == itemId;
            });
        };
        if (filesInFolder > RealLocalSyncEngine::heldDeletionThreshold) {
            QTRY_COMPARE_WITH_TIMEOUT(m_fx->engine->pauseState().heldDeletionCount, filesInFolder + 1, 10000);
            QVERIFY(!deletionSent(oldItem));
            QVERIFY(m_fx->uploads.uploads.isEmpty());
            // Nothing below the folder was taken for gone from the service meanwhile.
            QVERIFY(runTask(m_fx->cache->cachedItem(QStringLiteral("a0"))));
            m_fx->engine->confirmHeldDeletions();
        }
        QTRY_VERIFY_WITH_TIMEOUT(deletionSent(oldItem), 10000);
        // Sent once the old item left, with no later change or pull to look again.
        if (folderToFile) {
            QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("Docs")), 10000);
            QCOMPARE(m_fx->read(QStringLiteral("Docs")), QByteArray("un fichier a la place"));
            QCOMPARE(m_fx->uploads.uploads.front().parentId, kChangesRoot);
            QVERIFY(!deletionSent(QStringLiteral("n")));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("dedans.txt")), 10000);
            QCOMPARE(m_fx->read(QStringLiteral("notes/dedans.txt")), QByteArray("dans un dossier"));
            const QString folderId = m_fx->uploads.uploads.front().parentId;
            QVERIFY(m_tree->contains(folderId));
            QVERIFY(m_tree->node(folderId).folder);
            QCOMPARE(m_tree->node(folderId).name, QStringLiteral("notes"));
            QVERIFY(!deletionSent(QStringLiteral("f1")));
        }
        QCOMPARE(m_fx->uploads.uploads.size(), 1);
        QCOMPARE(contentUpdates(oldItem), 0);
    }

    // A file edited here while its server version changed too is not lost: the local
    // version stays beside the server's as a conflict copy.
    void editedBothSidesKeepsTheLocalVersion()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());
        writeFile(m_fx->local(QStringLiteral("a.txt")), "mine");
        m_tree->node(QStringLiteral("a")).content = "theirs, longer";
        // The cache learns the server's new hash, as a listing elsewhere would.
        std::optional<DriveItem> cached = runTask(m_fx->cache->cachedItem(QStringLiteral("a")));
        QVERIFY(cached);
        cached->contentHash = FakeMirrorTree::sha256("theirs, longer");
        runTask(m_fx->cache->upsertItem(*cached));

        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("theirs, longer"));
        const QStringList listing = m_fx->listing();
        const QString hash = FakeMirrorTree::sha256("mine").left(12);
        QVERIFY2(listing.contains(QStringLiteral("a (conflit %1).txt").arg(hash)), qPrintable(listing.join(", ")));
        QCOMPARE(m_fx->read(QStringLiteral("a (conflit %1).txt").arg(hash)), QByteArray("mine"));
        // The copy is this side's only record of the edit: it goes to the service, even
        // with no later change to look for unsent files again.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("a (conflit %1).txt").arg(hash)), 10000);
        QCOMPARE(m_fx->uploads.names().size(), 1);
    }

    // A copy left untouched while the engine was away is simply replaced by the service's
    // newer version: the journal tells it from an edited one, no conflict copy is made.
    void untouchedCopyIsReplacedAfterRestart()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());
        m_tree->node(QStringLiteral("a")).content = "alpha, longer on the service";

        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha, longer on the service"));
        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("a.txt") });
    }

    // Rows imported from a mapping file start unverified and become verified without
    // any transfer.
    void unverifiedBaselineIsAdopted()
    {
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        writeFile(m_fx->local(QStringLiteral("a.txt")), "alpha");
        runTask(m_fx->journal->importLegacyMappings(kChangesDrive, { { m_fx->local(QStringLiteral("a.txt")), "a" } },
            [](const QString& path) -> std::optional<LocalPathProbe> {
                const QFileInfo info(path);
                return LocalPathProbe { false, info.lastModified().toMSecsSinceEpoch(), info.size() };
            }));
        QVERIFY(!row(QStringLiteral("a.txt"))->baselineVerified);
        // The item is cached, as a first pull of another session left it.
        DriveItem item;
        item.id = QStringLiteral("a");
        item.driveId = kChangesDrive;
        item.name = QStringLiteral("a.txt");
        item.parentId = kChangesRoot;
        item.size = 5;
        item.contentHash = FakeMirrorTree::sha256("alpha");
        item.updatedAt = m_fx->clock.nowUtc();
        try {
            runTask(m_fx->cache->upsertItem(item));
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }

        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(row(QStringLiteral("a.txt"))->baselineVerified);
        QCOMPARE(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content")).size(), 0);
    }

    // A file moved while the engine was off, unchanged, becomes a server move, whether
    // the search walks the folder or reads what the watcher listed when it started.
    void offlineMoveBecomesServerMove_data()
    {
        QTest::addColumn<bool>("watching");
        QTest::newRow("folder walked") << false;
        QTest::newRow("watcher's listing") << true;
    }
    void offlineMoveBecomesServerMove()
    {
        QFETCH(bool, watching);
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        runTask(m_fx->engine->stop());
        QVERIFY(QFile::rename(m_fx->local(QStringLiteral("a.txt")), m_fx->local(QStringLiteral("Docs/a.txt"))));

        m_fx->watchLocalChanges = watching;
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QList<RecordedRequest> patches
            = m_fx->service.requestsTo("PATCH", QStringLiteral("/api/v1/drives/:d/items/:i"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.front().jsonObject().value(QStringLiteral("parentId")).toString(), QStringLiteral("f1"));
        QVERIFY(m_fx->uploads.uploads.isEmpty());
        QVERIFY(m_fx->service.requestsTo("DELETE", QStringLiteral("/api/v1/drives/:d/items/:i")).isEmpty());
        QCOMPARE(m_fx->listing(), (QStringList { QStringLiteral("Docs/"), QStringLiteral("Docs/a.txt") }));
        QVERIFY(row(QStringLiteral("Docs/a.txt")));
    }

    // More than 20 disappearances wait for three identical pulls; 20 go at once; a
    // different batch starts the count again.
    void massDeletionWaitsForThreePulls_data()
    {
        QTest::addColumn<int>("vanishing");
        QTest::addColumn<int>("pullsBeforeDeletion");
        QTest::newRow("20 at once") << 20 << 1;
        QTest::newRow("21 on the third pull") << 21 << 3;
    }
    void massDeletionWaitsForThreePulls()
    {
        QFETCH(int, vanishing);
        QFETCH(int, pullsBeforeDeletion);
        addFiles(vanishing, QStringLiteral("v"));
        m_tree->addFile(QStringLiteral("keep"), kChangesRoot, QStringLiteral("keep.txt"), "k");
        QVERIFY(m_fx->startAndPull(*m_tree));
        removeFiles(vanishing, QStringLiteral("v"));
        for (int pull = 1; pull < pullsBeforeDeletion; ++pull) {
            pullAgain();
            QCOMPARE(filesLeft(vanishing, QStringLiteral("v")), vanishing);
            QCOMPARE(m_fx->engine->deleteGuard().count(), pull);
        }
        pullAgain();
        QCOMPARE(filesLeft(vanishing, QStringLiteral("v")), 0);
        QCOMPARE(m_fx->engine->deleteGuard().count(), 0);
        QCOMPARE(m_fx->read(QStringLiteral("keep.txt")), QByteArray("k"));
    }

    void changedBatchRestartsTheCount()
    {
        addFiles(22, QStringLiteral("v"));
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_tree->addFile(QStringLiteral("keep"), kChangesRoot, QStringLiteral("keep.txt"), "k");
        removeFiles(21, QStringLiteral("v"));
        pullAgain();
        pullAgain();
        QCOMPARE(m_fx->engine->deleteGuard().count(), 2);
        m_tree->remove(QStringLiteral("v21"));
        pullAgain();
        QCOMPARE(m_fx->engine->deleteGuard().count(), 1);
        QCOMPARE(filesLeft(22, QStringLiteral("v")), 22);
    }

    // An empty server listing deletes nothing, however often it repeats.
    void emptyServerTreeNeverDeletes()
    {
        addFiles(50, QStringLiteral("v"));
        QVERIFY(m_fx->startAndPull(*m_tree));
        removeFiles(50, QStringLiteral("v"));
        for (int pull = 0; pull < 4; ++pull)
            pullAgain();
        QCOMPARE(filesLeft(50, QStringLiteral("v")), 50);
    }

    // A file edited on disk but not yet recorded as edited (the watcher has not told the
    // pipeline yet) is not deleted with its vanished item: it goes to the service anew.
    void vanishedItemEditedOnDiskOnlyIsSentAnew()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("e"), QStringLiteral("f1"), QStringLiteral("edited.txt"), "e");
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("alone.txt"), "a");
        m_tree->addFile(QStringLiteral("p"), kChangesRoot, QStringLiteral("plain.txt"), "p");
        m_tree->addFile(QStringLiteral("keep"), kChangesRoot, QStringLiteral("keep.txt"), "k");
        QVERIFY(m_fx->startAndPull(*m_tree));
        writeFile(m_fx->local(QStringLiteral("Docs/edited.txt")), "e\nthe user's line\n");
        writeFile(m_fx->local(QStringLiteral("alone.txt")), "a\nthe user's line\n");
        m_tree->remove(QStringLiteral("f1"));
        m_tree->remove(QStringLiteral("a"));
        m_tree->remove(QStringLiteral("p"));
        pullAgain();
        QCOMPARE(m_fx->listing().join(QLatin1Char(' ')), QStringLiteral("Docs/ Docs/edited.txt alone.txt keep.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("edited.txt"))
                && m_fx->uploads.names().contains(QStringLiteral("alone.txt")),
            10000);
    }

    // One item mapped at two paths (moved on the service while a pull listed its
    // folders, or written back just before its move was sent): the walk's copy is the
    // item's; the other goes when it holds the same bytes, else it is sent as new.
    void secondCopyOfOneItem_data()
    {
        QTest::addColumn<QByteArray>("oldBytes");
        QTest::addColumn<bool>("sentAsNew");
        QTest::newRow("same bytes") << QByteArray("hello") << false;
        QTest::newRow("other bytes") << QByteArray("hellp") << true;
    }
    void secondCopyOfOneItem()
    {
        QFETCH(QByteArray, oldBytes);
        QFETCH(bool, sentAsNew);
        m_tree->addFolder(QStringLiteral("n"), kChangesRoot, QStringLiteral("n"));
        m_tree->addFile(QStringLiteral("f"), QStringLiteral("n"), QStringLiteral("x.txt"), "hello");
        const QString hash = FakeMirrorTree::sha256("hello");
        for (const auto& [relative, bytes] : { std::pair { QStringLiteral("x.txt"), oldBytes },
                 std::pair { QStringLiteral("n/x.txt"), QByteArray("hello") } }) {
            writeFile(m_fx->local(relative), bytes);
            const std::optional<LocalTreeEntry> file = LocalTreeScanner::statFile(m_fx->local(relative));
            QVERIFY(file);
            runTask(m_fx->journal->record(kChangesDrive, m_fx->local(relative), QStringLiteral("f"),
                QStringLiteral("file"), file->size, file->mtimeMs, hash));
        }
        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(m_fx->read(QStringLiteral("n/x.txt")), QByteArray("hello"));
        QCOMPARE(QFileInfo::exists(m_fx->local(QStringLiteral("x.txt"))), sentAsNew);
        QVERIFY(!row(QStringLiteral("x.txt")));
        if (sentAsNew)
            QTRY_COMPARE_WITH_TIMEOUT(m_fx->uploads.names(), QStringList { QStringLiteral("x.txt") }, 10000);
        else
            QVERIFY(m_fx->uploads.uploads.isEmpty());
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("f"))->localPath, m_fx->local(QStringLiteral("n/x.txt")));
    }

    // A journal write that names the server version records the file as it was when the
    // version was written, so that an edit made before the write runs still shows as one
    // to the next journal pass; without a version it records the disk as it finds it.
    void journalWriteKeepsTheFileAsWritten_data()
    {
        QTest::addColumn<bool>("withHash");
        QTest::addColumn<qint64>("recordedSize");
        QTest::newRow("server version") << true << qint64(5);
        QTest::newRow("no version") << false << qint64(19);
    }
    void journalWriteKeepsTheFileAsWritten()
    {
        QFETCH(bool, withHash);
        QFETCH(qint64, recordedSize);
        MirrorJournalQueue queue(*m_fx->journal);
        const QString path = m_fx->local(QStringLiteral("x.txt"));
        writeFile(path, "alpha");
        queue.hold();
        queue.upsert(kChangesDrive, path, QStringLiteral("f"),
            withHash ? std::optional<QString>(FakeMirrorTree::sha256("alpha")) : std::nullopt);
        writeFile(path, "alpha, edited later");
        queue.release();
        QTRY_VERIFY(queue.isIdle());
        const std::optional<LocalMirrorRow> written = row(QStringLiteral("x.txt"));
        QVERIFY(written);
        QCOMPARE(written->localSize, recordedSize);
    }

    // A new server version whose bytes the file already holds (its own edit, pushed) is
    // not downloaded again; other bytes of the same length are.
    void serverVersionAlreadyOnDiskIsNotDownloaded_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<int>("downloaded");
        QTest::newRow("same bytes") << QByteArray("bravo") << 0;
        QTest::newRow("other bytes") << QByteArray("brave") << 1;
    }
    void serverVersionAlreadyOnDiskIsNotDownloaded()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(int, downloaded);
        m_tree->addFile(QStringLiteral("f"), kChangesRoot, QStringLiteral("x.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        writeFile(m_fx->local(QStringLiteral("x.txt")), onDisk);
        m_tree->node(QStringLiteral("f")).content = "bravo";
        const QList<RecordedRequest>& all = m_fx->service.requests();
        const auto downloads = [&all] {
            return int(std::count_if(all.cbegin(), all.cend(),
                [](const RecordedRequest& request) { return request.path.endsWith(QStringLiteral("/content")); }));
        };
        const int before = downloads();
        pullAgain();
        QCOMPARE(downloads() - before, downloaded);
        QCOMPARE(m_fx->read(QStringLiteral("x.txt")), QByteArray("bravo"));
        pullAgain();
        QCOMPARE(downloads() - before, downloaded);
    }

    // A file this process uploaded, whose item another client then rewrote with bytes of
    // the same length, is not taken for current: its length says nothing. Its bytes may
    // be an edit made here since the upload, so they go aside as a conflict copy, sent
    // as a new file, before the download. Same bytes cost no download.
    void uploadedFileIsCheckedByContent_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("replaced, same length") << QByteArray("a:44\n");
        QTest::newRow("as uploaded") << QByteArray("b:19\n");
    }
    void uploadedFileIsCheckedByContent()
    {
        QFETCH(QByteArray, served);
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QString path = m_fx->local(QStringLiteral("x.txt"));
        writeFile(path, "b:19\n");
        m_tree->addFile(QStringLiteral("f"), kChangesRoot, QStringLiteral("x.txt"), served);
        runTask(m_fx->engine->handleUploadCompletion(kChangesDrive, kChangesRoot, path, QStringLiteral("f")));
        const auto downloads = [this] {
            const QList<RecordedRequest> all = m_fx->service.requests();
            return std::count_if(all.cbegin(), all.cend(),
                [](const RecordedRequest& request) { return request.path.endsWith(QStringLiteral("/content")); });
        };
        const auto before = downloads();

        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("x.txt")), served);
        QCOMPARE(downloads() - before, served == "b:19\n" ? 0 : 1);
        const QString copy = QStringLiteral("x (conflit %1).txt").arg(FakeMirrorTree::sha256("b:19\n").left(12));
        QCOMPARE(m_fx->listing().contains(copy), served != "b:19\n");
        if (served != "b:19\n") {
            QCOMPARE(m_fx->read(copy), QByteArray("b:19\n"));
            QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
        }
        // Checked once: the next pull compares hashes only.
        pullAgain();
        QCOMPARE(downloads() - before, served == "b:19\n" ? 0 : 1);
    }

    // Items whose edits still wait keep their files, folder included, and one conflict
    // is recorded however many pulls follow; unedited files of the folder go. The kept
    // files no longer stand for the items: they go to the service as new files, once.
    void vanishedItemsWithWaitingEditsAreKept()
    {
        m_tree->addFolder(QStringLiteral("f1"), kChangesRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("e"), QStringLiteral("f1"), QStringLiteral("edited.txt"), "e");
        m_tree->addFile(QStringLiteral("p"), QStringLiteral("f1"), QStringLiteral("plain.txt"), "p");
        m_tree->addFile(QStringLiteral("a"), kChangesRoot, QStringLiteral("alone.txt"), "a");
        m_tree->addFile(QStringLiteral("keep"), kChangesRoot, QStringLiteral("keep.txt"), "k");
        QVERIFY(m_fx->startAndPull(*m_tree));
        for (const QString& id : { QStringLiteral("e"), QStringLiteral("a") }) {
            const std::optional<DriveItem> item = runTask(m_fx->cache->cachedItem(id));
            QVERIFY(item);
            runTask(m_fx->cache->markDirty(*item, QStringLiteral("update_content"), QJsonObject {}));
        }
        m_tree->remove(QStringLiteral("f1"));
        m_tree->remove(QStringLiteral("a"));
        pullAgain();
        pullAgain();
        QCOMPARE(m_fx->listing(),
            (QStringList { QStringLiteral("Docs/"), QStringLiteral("Docs/edited.txt"), QStringLiteral("alone.txt"),
                QStringLiteral("keep.txt") }));
        const int conflicts = runTask(m_fx->database.run<int>([](DbConnection& db) {
            return int(db.select<ConflictRecordsTable>({ QStringLiteral("\"kind\" = 'update_delete'"), {} }).size());
        }));
        QCOMPARE(conflicts, 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("edited.txt"))
                && m_fx->uploads.names().contains(QStringLiteral("alone.txt")),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        QCOMPARE(m_fx->uploads.names().count(QStringLiteral("edited.txt")), 1);
        QCOMPARE(m_fx->uploads.names().count(QStringLiteral("alone.txt")), 1);
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("e")));
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("a")));
    }
};

KORVANE_TEST(MirrorReconcilerTest)
KORVANE_TEST(PackageFileWatcherTest)
KORVANE_TEST(LocalChangesTest)
KORVANE_TEST(MirrorReconciliationTest)
#include "local_changes_test.moc"
