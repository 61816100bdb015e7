#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/sync_journal_store.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/snapshot_pull.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/mirror_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kDrive = QStringLiteral("d1");
const QString kRoot = QStringLiteral("root");

QStringList& unreadableLogLines()
{
    static QStringList lines;
    return lines;
}

void keepUnreadableLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("korvane.sync")
        && message.contains(QLatin1String("illisible sur le service")))
        unreadableLogLines().append(message);
}

// Why a folder the service moved cannot follow on this side.
enum class MoveTrouble { readOnlyParent, stepRefused, nameTooLong, nameTakenUpToCase };

QStringList journalPaths(LocalMirrorJournalStore& journal, const QString& root)
{
    const QHash<QString, QString> rows = runTask(journal.pathToItemId(kDrive));
    QStringList paths;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        paths.append(QDir(root).relativeFilePath(it.key()) + QLatin1Char('=') + it.value());
    paths.sort();
    return paths;
}

} // namespace

class LocalSyncEngineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;

    int contentRequests() const
    {
        return int(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content")).size());
    }
    int listingRequests() const
    {
        return int(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/children")).size());
    }
    void pullAgain()
    {
        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
    }

    // Loads the drive and waits for the end of its first pull and its journal writes.
    bool loadAndPull(const QString& driveId, const QString& rootId, DriveType type, const QString& name)
    {
        // Only the end of a pull begun after the switch counts: an upload of the previous
        // drive that settles meanwhile also reports "synced".
        bool pulling = false;
        int ends = 0;
        const QMetaObject::Connection counting = connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged,
            this, [&pulling, &ends](LocalSyncStatus status) {
                pulling = pulling || status == LocalSyncStatus::downloading;
                ends += pulling && (status == LocalSyncStatus::synced || status == LocalSyncStatus::error) ? 1 : 0;
            });
        m_fx->activeDrive.load(driveId, rootId, type, name);
        const bool pulled = waitUntil([&] { return ends >= 1; }, 60000);
        disconnect(counting);
        return pulled && m_fx->settle();
    }
    QSet<QString> uploadedPaths(const QString& driveId) const
    {
        QSet<QString> paths;
        for (const RecordingUploadQueue::Upload& upload : m_fx->uploads.uploads) {
            if (upload.driveId == driveId)
                paths.insert(upload.localPath);
        }
        return paths;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kDrive, kRoot);
    }
    void cleanup()
    {
        if (m_fx->engine)
            runTask(m_fx->engine->stop());
        m_fx.reset();
        m_tree.reset();
        m_dir.reset();
    }

    // Each drive has its own folder: switching drives moves the mirror there and back,
    // each folder keeps its files and journal rows, and a file an earlier version wrote
    // for the organization into the personal folder is never sent as the personal drive's.
    void eachDriveKeepsItsOwnFolder()
    {
        const QString personalRoot = m_fx->syncRoot();
        const QString leftover = m_fx->local(QStringLiteral("Plan Acme.txt"));
        m_fx->write(QStringLiteral("Plan Acme.txt"), "org bytes");
        runTask(m_fx->journal->record(QStringLiteral("d-org"), leftover, QStringLiteral("o-plan"),
            QStringLiteral("file"), 9, QFileInfo(leftover).lastModified().toMSecsSinceEpoch(),
            FakeMirrorTree::sha256("org bytes")));
        m_fx->write(QStringLiteral("mine.txt"), "my bytes");
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        FakeMirrorTree org(FakeMirrorTree::Unserved {}, QStringLiteral("d-org"), QStringLiteral("root-org"));
        org.addFile(QStringLiteral("o-plan"), QStringLiteral("root-org"), QStringLiteral("Plan Acme.txt"), "org bytes");
        org.addFile(QStringLiteral("o-b"), QStringLiteral("root-org"), QStringLiteral("b.txt"), "beta");
        FakeMirrorTree::serveAll(m_fx->service, { m_tree.get(), &org });

        QVERIFY(m_fx->startAndPull(*m_tree));
        const QSet<QString> mine { m_fx->local(QStringLiteral("mine.txt")) };
        QVERIFY(waitUntil([&] { return uploadedPaths(kDrive) == mine; }));

        QVERIFY(loadAndPull(QStringLiteral("d-org"), QStringLiteral("root-org"), DriveType::organization,
            QStringLiteral("Acme")));
        const QString orgRoot = m_fx->syncRoot();
        QCOMPARE(orgRoot, personalRoot + QStringLiteral(" - Acme"));
        QCOMPARE(m_fx->listing(), (QStringList { QStringLiteral("Plan Acme.txt"), QStringLiteral("b.txt") }));
        QVERIFY(QFile::exists(QDir(personalRoot).filePath(QStringLiteral("a.txt"))));
        QVERIFY(QFile::exists(leftover));
        QVERIFY(uploadedPaths(QStringLiteral("d-org")).isEmpty());
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("o-b"))->localPath, m_fx->local(QStringLiteral("b.txt")));
        // The personal upload ends while the organization's drive is active: the personal
        // drive's next pull finds it, never sends it again.
        m_tree->addFile(QStringLiteral("m"), kRoot, QStringLiteral("mine.txt"), "my bytes");
        runTask(m_fx->engine->handleUploadCompletion(kDrive, kRoot, *mine.begin(), QStringLiteral("m")));
        QVERIFY(m_fx->settle());

        QVERIFY(loadAndPull(kDrive, kRoot, DriveType::personal, QStringLiteral("Perso")));
        QCOMPARE(m_fx->syncRoot(), personalRoot);
        QVERIFY(waitUntil([&] { return m_fx->engine->pipeline().isIdle(); }));
        QCOMPARE(m_fx->listing(),
            (QStringList { QStringLiteral("Plan Acme.txt"), QStringLiteral("a.txt"), QStringLiteral("mine.txt") }));
        QCOMPARE(m_fx->uploads.uploads.size(), 1);
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("m"))->localPath, *mine.begin());
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(QStringLiteral("a.txt")));
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("o-b")));
        // The organization's folder and rows wait for it, untouched.
        QCOMPARE(runTask(m_fx->journal->pathToItemId(QStringLiteral("d-org"))).value(orgRoot + QStringLiteral("/b.txt")),
            QStringLiteral("o-b"));
        QVERIFY(QFile::exists(orgRoot + QStringLiteral("/b.txt")));
    }

    // The tree appears on disk, the mapping file and the journal name every entry, and
    // a folder of 250 children is read in three pages.
    void firstPullMaterializesTheTree()
    {
        m_tree->addFolder(QStringLiteral("f1"), kRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFolder(QStringLiteral("f2"), QStringLiteral("f1"), QStringLiteral("Sub"));
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f2"), QStringLiteral("b.bin"), QByteArray(70000, 'b'));
        m_tree->addFile(QStringLiteral("e"), kRoot, QStringLiteral("empty.txt"), QByteArray());
        m_tree->addFolder(QStringLiteral("big"), kRoot, QStringLiteral("Big"));
        for (int i = 0; i < 250; ++i)
            m_tree->addFile(QStringLiteral("n%1").arg(i), QStringLiteral("big"), QStringLiteral("n%1").arg(i), "x");
        QSignalSpy statuses(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged);

        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(m_fx->read(QStringLiteral("Docs/a.txt")), QByteArray("alpha"));
        QCOMPARE(m_fx->read(QStringLiteral("Docs/Sub/b.bin")), QByteArray(70000, 'b'));
        QVERIFY(QFileInfo(m_fx->local(QStringLiteral("empty.txt"))).isFile());
        QCOMPARE(QDir(m_fx->local(QStringLiteral("Big"))).entryList(QDir::Files | QDir::Hidden).size(), 250);
        QCOMPARE(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/big/children")).size(), 3);
        QCOMPARE(statuses.first().first().value<LocalSyncStatus>(), LocalSyncStatus::synced);
        QCOMPARE(statuses.last().first().value<LocalSyncStatus>(), LocalSyncStatus::synced);

        const QStringList journal = journalPaths(*m_fx->journal, m_fx->syncRoot());
        QVERIFY(journal.contains(QStringLiteral("Docs/Sub/b.bin=b")));
        QVERIFY(journal.contains(QStringLiteral("Docs=f1")));
        QCOMPARE(journal.size(), 256);

        QFile mappingFile(QDir(m_fx->paths.applicationSupportDir()).filePath(QStringLiteral("sync_mappings_d1.json")));
        QVERIFY(waitUntil([&] { return mappingFile.exists(); }));
        QVERIFY(mappingFile.open(QIODevice::ReadOnly));
        const QJsonObject document = QJsonDocument::fromJson(mappingFile.readAll()).object();
        QCOMPARE(document.value(QStringLiteral("driveId")).toString(), kDrive);
        QCOMPARE(document.value(QStringLiteral("mappings")).toObject().size(), 256);
        QCOMPARE(
            m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(QStringLiteral("Docs/a.txt")));
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("f1")));

        // Nothing changed: the second pull downloads nothing.
        const int downloads = contentRequests();
        pullAgain();
        QCOMPARE(contentRequests(), downloads);
    }

    // A server rename and a folder move are done on disk without downloading again; a
    // changed hash is downloaded again within the same run.
    void serverMovesAreRelocated()
    {
        m_tree->addFolder(QStringLiteral("f1"), kRoot, QStringLiteral("Docs"));
        m_tree->addFolder(QStringLiteral("f2"), kRoot, QStringLiteral("Archive"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("c"), QStringLiteral("f1"), QStringLiteral("c.txt"), "gamma");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const int downloads = contentRequests();

        m_tree->move(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("renamed.txt"));
        m_tree->move(QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("Docs 2024"));
        pullAgain();

        QCOMPARE(m_fx->listing().join(QLatin1Char('|')),
            QStringLiteral("Archive/|Archive/Docs 2024/|Archive/Docs 2024/c.txt|Archive/Docs 2024/renamed.txt"));
        QCOMPARE(contentRequests(), downloads);
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath,
            m_fx->local(QStringLiteral("Archive/Docs 2024/renamed.txt")));
        QVERIFY(journalPaths(*m_fx->journal, m_fx->syncRoot()).contains(QStringLiteral("Archive/Docs 2024/c.txt=c")));

        m_tree->node(QStringLiteral("c")).content = "gamma v2";
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("Archive/Docs 2024/c.txt")), QByteArray("gamma v2"));
    }

    // A folder the service moved or renamed that cannot follow here (its new parent
    // read-only, a disk step refused, a name the disk cannot hold or one taken up to case)
    // waits at its old place with everything below it, whatever the number of pulls:
    // nothing is deleted, the edits waiting there are not sent again as new files, and the
    // first pull that can moves it whole, downloading nothing. Until then it is counted
    // among what is not synchronised, with its reason.
    void folderThatCannotFollowItsMoveWaits_data()
    {
        QTest::addColumn<int>("trouble");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("healedPath");
        QTest::addColumn<int>("reason");
        using R = UnmaterializableReason;
        QTest::newRow("read-only parent, more than a batch")
            << int(MoveTrouble::readOnlyParent) << 30 << QStringLiteral("Archive/Lot") << int(R::moveBlocked);
        QTest::newRow("disk step refused, a small batch")
            << int(MoveTrouble::stepRefused) << 5 << QStringLiteral("Archive/Lot") << int(R::moveBlocked);
        QTest::newRow("name too long for the disk")
            << int(MoveTrouble::nameTooLong) << 30 << QStringLiteral("Lot 2") << int(R::nameTooLong);
        QTest::newRow("name taken up to case")
            << int(MoveTrouble::nameTakenUpToCase) << 30 << QStringLiteral("Lot 2") << int(R::caseCollision);
    }
    void folderThatCannotFollowItsMoveWaits()
    {
        QFETCH(int, trouble);
        QFETCH(int, files);
        QFETCH(QString, healedPath);
        QFETCH(int, reason);
        const QString lot = QStringLiteral("lot");
        const QString archive = QStringLiteral("arch");
        m_tree->addFolder(archive, kRoot, QStringLiteral("Archive"));
        m_tree->addFolder(lot, kRoot, QStringLiteral("Lot"));
        QStringList names;
        for (int i = 0; i < files; ++i) {
            names.append(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
            m_tree->addFile(QStringLiteral("f%1").arg(i), lot, names.last(), "contenu " + QByteArray::number(i));
        }
        QVERIFY(m_fx->startAndPull(*m_tree));
        const int downloads = contentRequests();
        // The pull's own writes are no longer taken for the mirror's.
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        // Edited here, not sent yet: the next pull's look at the journal records both edits.
        const QByteArray edited = "modifie ici\n";
        m_fx->write(QStringLiteral("Lot/f00.txt"), edited);
        m_fx->write(QStringLiteral("Lot/f01.txt"), edited);

        const QByteArray archiveDir = QFile::encodeName(m_fx->local(QStringLiteral("Archive")));
        std::optional<QScopeGuard<std::function<void()>>> unmount;
        switch (MoveTrouble(trouble)) {
        case MoveTrouble::readOnlyParent:
            // Root writes into a read-only folder; a read-only mount stops it too.
            if (::mount(archiveDir.constData(), archiveDir.constData(), nullptr, MS_BIND, nullptr) != 0)
                QSKIP("no bind mount can be made here");
            unmount.emplace([archiveDir] { ::umount2(archiveDir.constData(), MNT_DETACH); });
            QCOMPARE(::mount(nullptr, archiveDir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
            m_tree->move(lot, archive, QStringLiteral("Lot"));
            break;
        case MoveTrouble::stepRefused: {
            const QString target = m_fx->local(QStringLiteral("Archive/Lot"));
            m_fx->engine->downloader().setFileFault([target](const QString& at) { return at == target; });
            m_tree->move(lot, archive, QStringLiteral("Lot"));
            break;
        }
        case MoveTrouble::nameTooLong:
            m_tree->move(lot, kRoot, QString(300, QLatin1Char('L')));
            break;
        case MoveTrouble::nameTakenUpToCase:
            m_tree->move(lot, kRoot, QStringLiteral("archive"));
            break;
        }
        const QStringList before = m_fx->listing();
        // More than 20 vanishing at once go on the third pull that shows them.
        for (int pull = 0; pull < 3; ++pull)
            pullAgain();

        QCOMPARE(m_fx->listing(), before);
        QCOMPARE(m_fx->read(QStringLiteral("Lot/f01.txt")), edited);
        QVERIFY(m_fx->uploads.uploads.isEmpty());
        QVERIFY(runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("f1"))));
        QCOMPARE(
            m_fx->engine->mappingForItem(QStringLiteral("f2"))->localPath, m_fx->local(QStringLiteral("Lot/f02.txt")));
        QCOMPARE(m_fx->engine->unmaterializableItems(),
            (QHash<QString, UnmaterializableReason> { { lot, UnmaterializableReason(reason) } }));

        switch (MoveTrouble(trouble)) {
        case MoveTrouble::readOnlyParent:
            unmount.reset();
            break;
        case MoveTrouble::stepRefused:
            m_fx->engine->downloader().setFileFault({});
            break;
        case MoveTrouble::nameTooLong:
        case MoveTrouble::nameTakenUpToCase:
            m_tree->move(lot, kRoot, QStringLiteral("Lot 2"));
            break;
        }
        pullAgain();

        QStringList expected { QStringLiteral("Archive/"), healedPath + QLatin1Char('/') };
        for (const QString& name : std::as_const(names))
            expected.append(healedPath + QLatin1Char('/') + name);
        expected.sort();
        QCOMPARE(m_fx->listing(), expected);
        QCOMPARE(m_fx->read(healedPath + QStringLiteral("/f00.txt")), edited);
        QCOMPARE(m_fx->read(healedPath + QStringLiteral("/f02.txt")), QByteArray("contenu 2"));
        QCOMPARE(contentRequests(), downloads);
        QVERIFY(m_fx->uploads.uploads.isEmpty());
        QVERIFY(runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("f0"))));
        QVERIFY(m_fx->engine->unmaterializableItems().isEmpty());
    }

    // A new file, a new folder and a synced folder of the sync folder that this account may
    // not read are counted among what is not synchronised, with their reason, by every
    // look and after a restart: nothing of them is sent, nothing below the synced folder is
    // deleted on the service, and the rest of the folder is sent. Readable again, they are
    // sent and no longer reported.
    void unreadableLocalEntriesAreReported()
    {
        if (geteuid() == 0)
            QSKIP("root reads whatever the permissions say: no entry can be made unreadable here");
        const QString docs = QStringLiteral("docs");
        m_tree->addFolder(docs, kRoot, QStringLiteral("Docs"));
        for (int i = 0; i < 3; ++i)
            m_tree->addFile(QStringLiteral("d%1").arg(i), docs, QStringLiteral("d%1.txt").arg(i), "contenu");
        m_fx->watchLocalChanges = true;
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        // Unreadable from the moment they appear in the folder: the file is moved in, the
        // folder made so.
        const QString outside = m_dir->filePath(QStringLiteral("illisible.txt"));
        QFile made(outside);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.write("secret");
        made.close();
        QVERIFY(QFile::setPermissions(outside, QFileDevice::Permissions()));
        QVERIFY(QFile::rename(outside, m_fx->local(QStringLiteral("illisible.txt"))));
        QCOMPARE(::mkdir(QFile::encodeName(m_fx->local(QStringLiteral("Secret"))).constData(), 0), 0);
        QVERIFY(QFile::setPermissions(m_fx->local(QStringLiteral("Docs")), QFileDevice::Permissions()));
        const QStringList unreadable { QStringLiteral("illisible.txt"), QStringLiteral("Secret"), QStringLiteral("Docs") };
        const auto makeReadable = [&] {
            for (const QString& entry : unreadable) {
                QFile::setPermissions(
                    m_fx->local(entry), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
        };
        // The temporary folder must be removable whatever ends the test.
        const auto restore = qScopeGuard(makeReadable);
        const QStringList expected { QStringLiteral("Docs"), QStringLiteral("Secret"), QStringLiteral("illisible.txt") };
        // What the engine reports left out, by path and reason.
        const auto leftOut = [this] {
            QStringList paths;
            const QHash<QString, UnmaterializableReason> reported = m_fx->engine->unmaterializablePaths();
            for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
                paths << QDir(m_fx->syncRoot()).relativeFilePath(it.key())
                        + (it.value() == UnmaterializableReason::unreadableHere ? QString() : QStringLiteral(" ?"));
            }
            paths.sort();
            return paths;
        };
        const auto sentPaths = [this] {
            QStringList paths;
            for (const RecordingUploadQueue::Upload& upload : std::as_const(m_fx->uploads.uploads))
                paths << QDir(m_fx->syncRoot()).relativeFilePath(upload.localPath);
            paths.sort();
            return paths;
        };

        // Made last, sent once the watcher has told of all of them.
        m_fx->write(QStringLiteral("lisible.txt"), "ok");
        QTRY_COMPARE_WITH_TIMEOUT(sentPaths(), QStringList { QStringLiteral("lisible.txt") }, 20000);
        for (int pull = 0; pull < 3; ++pull)
            pullAgain();
        QCOMPARE(leftOut(), expected);
        QCOMPARE(sentPaths(), QStringList { QStringLiteral("lisible.txt") });
        runTask(m_fx->engine->stop());
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        pullAgain();
        QCOMPARE(leftOut(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(sentPaths(), QStringList { QStringLiteral("lisible.txt") }, 20000);
        const QList<RecordedRequest> requests = m_fx->service.requests();
        QVERIFY(std::none_of(requests.cbegin(), requests.cend(),
            [](const RecordedRequest& request) { return request.method == "DELETE"; }));

        makeReadable();
        pullAgain();
        QCOMPARE(leftOut(), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(sentPaths().contains(QStringLiteral("illisible.txt")), 20000);
        QCOMPARE(m_fx->read(QStringLiteral("Docs/d0.txt")), QByteArray("contenu"));
        runTask(m_fx->engine->stop());
    }

    // A listing entry the mirror cannot read, or a folder the service does not let this
    // account list, no longer stops the pull of the whole drive: it is counted among what
    // is not synchronised and said once in the log, the rest of the drive comes down, and
    // nothing mapped below it is taken for deleted, however many pulls meet it. Readable
    // again, the folder follows the service and nothing is reported any more.
    void unreadableEntryLeavesTheRestGoing_data()
    {
        QTest::addColumn<QJsonObject>("extra"); // members that make the folder's entry unreadable
        QTest::addColumn<bool>("refused"); // the service refuses to list the folder
        QTest::addColumn<QString>("counted"); // under which key it is counted
        QTest::newRow("an entry whose size is a text")
            << QJsonObject { { QStringLiteral("sizeBytes"), QStringLiteral("gros") } } << false << "docs";
        QTest::newRow("an entry whose id is no text")
            << QJsonObject { { QStringLiteral("id"), 5 } } << false << "root#1";
        QTest::newRow("a folder the service refuses to list") << QJsonObject {} << true << "docs";
    }
    void unreadableEntryLeavesTheRestGoing()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, refused);
        QFETCH(QString, counted);
        const QString docs = QStringLiteral("docs");
        m_tree->addFolder(docs, kRoot, QStringLiteral("Docs"));
        for (int i = 0; i < 25; ++i)
            m_tree->addFile(QStringLiteral("d%1").arg(i), docs, QStringLiteral("d%1.txt").arg(i), "contenu");
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_tree->addFile(QStringLiteral("n"), kRoot, QStringLiteral("nouveau.txt"), "neuf");
        m_tree->remove(QStringLiteral("d0"));
        if (refused)
            m_tree->listingErrors.insert(docs, 403);
        else
            m_tree->node(docs).extra = extra;
        QList<LocalSyncStatus> statuses;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&statuses](LocalSyncStatus status) { statuses.append(status); });

        unreadableLogLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepUnreadableLogLine);
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // More than 20 vanishing at once would go on the third pull that shows them.
        for (int pull = 0; pull < 3; ++pull)
            pullAgain();
        qInstallMessageHandler(previous);

        QCOMPARE(statuses.value(statuses.size() - 1), LocalSyncStatus::synced);
        QCOMPARE(m_fx->read(QStringLiteral("nouveau.txt")), QByteArray("neuf"));
        QCOMPARE(QDir(m_fx->local(QStringLiteral("Docs"))).entryList(QDir::Files).size(), 25);
        QCOMPARE(m_fx->engine->unmaterializableItems(),
            (QHash<QString, UnmaterializableReason> { { counted, UnmaterializableReason::unreadable } }));
        QCOMPARE(unreadableLogLines().size(), 1);
        QVERIFY(m_fx->uploads.uploads.isEmpty());

        m_tree->listingErrors.clear();
        m_tree->node(docs).extra = QJsonObject {};
        pullAgain();
        QCOMPARE(QDir(m_fx->local(QStringLiteral("Docs"))).entryList(QDir::Files).size(), 24);
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("Docs/d0.txt"))));
        QVERIFY(m_fx->engine->unmaterializableItems().isEmpty());
    }

    // A pull replaces a copy only when it holds the version last written there: an edit
    // the pipeline has not recorded yet goes aside as a conflict copy first.
    void pullKeepsUnrecordedEdits_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("edited here") << QByteArray("v1\nmine\n") << true << true;
        QTest::newRow("untouched") << QByteArray("v1\n") << false << true;
        QTest::newRow("edited to the service's bytes") << QByteArray("v1\ntheirs\n") << false << false;
    }
    void pullKeepsUnrecordedEdits()
    {
        QFETCH(QByteArray, local);
        QFETCH(bool, copied);
        QFETCH(bool, downloaded);
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "v1\n");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const int downloads = contentRequests();

        m_fx->write(QStringLiteral("a.txt"), local);
        m_tree->node(QStringLiteral("a")).content = "v1\ntheirs\n";
        pullAgain();

        const QString copy = QStringLiteral("a (conflit %1).txt").arg(FakeMirrorTree::sha256(local).left(12));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\ntheirs\n"));
        QCOMPARE(contentRequests() - downloads, downloaded ? 1 : 0);
        QCOMPARE(m_fx->listing().contains(copy), copied);
        if (copied) {
            QCOMPARE(m_fx->read(copy), local);
            QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
        }
        // Later pulls leave the copy and the file as they are.
        pullAgain();
        QCOMPARE(contentRequests() - downloads, downloaded ? 1 : 0);
    }

    // A write to the file while its new version is being fetched is not replaced by the
    // download: those bytes go aside as a conflict copy too. A file deleted meanwhile is
    // not written back.
    void pullKeepsEditMadeDuringDownload_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("appended to") << false;
        QTest::newRow("deleted") << true;
    }
    void pullKeepsEditMadeDuringDownload()
    {
        QFETCH(bool, deleted);
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "v1\n");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        bool written = false;
        m_fx->engine->downloader().setStageObserver([&](MirrorDownloader::Stage stage, const QString& at) {
            if (stage != MirrorDownloader::Stage::temporaryWritten || at != path || written)
                return;
            written = true;
            if (deleted) {
                QVERIFY(QFile::remove(at));
                return;
            }
            QFile file(at);
            QVERIFY(file.open(QIODevice::Append));
            file.write("mine\n");
        });
        m_tree->node(QStringLiteral("a")).content = "v1\ntheirs\n";
        pullAgain();
        m_fx->engine->downloader().setStageObserver({});

        QVERIFY(written);
        if (deleted) {
            QCOMPARE(m_fx->listing(), QStringList {});
            return;
        }
        const QString copy = QStringLiteral("a (conflit %1).txt").arg(FakeMirrorTree::sha256("v1\nmine\n").left(12));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\ntheirs\n"));
        QCOMPARE(m_fx->read(copy), QByteArray("v1\nmine\n"));
        QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
    }

    // A file the user makes at a new item's path while the item's content is on its way
    // is never replaced: it goes aside as a conflict copy and is sent, and the item takes
    // the path. One that holds the service's very bytes stands for the item.
    void pullKeepsFileMadeAtThePathDuringDownload_data()
    {
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<bool>("copied");
        QTest::newRow("other bytes") << QByteArray("mine\n") << true;
        QTest::newRow("the service's bytes") << QByteArray("theirs\n") << false;
    }
    void pullKeepsFileMadeAtThePathDuringDownload()
    {
        QFETCH(QByteArray, mine);
        QFETCH(bool, copied);
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        bool made = false;
        m_fx->engine->downloader().setStageObserver([&](MirrorDownloader::Stage stage, const QString& at) {
            if (stage != MirrorDownloader::Stage::temporaryWritten || at != path || std::exchange(made, true))
                return;
            QFile file(at);
            QVERIFY(file.open(QIODevice::NewOnly));
            file.write(mine);
        });
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "theirs\n");
        pullAgain();
        m_fx->engine->downloader().setStageObserver({});

        QVERIFY(made);
        const QString copy = QStringLiteral("a (conflit %1).txt").arg(FakeMirrorTree::sha256(mine).left(12));
        const QStringList expected = copied ? QStringList { copy, QStringLiteral("a.txt") } : QStringList { "a.txt" };
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("theirs\n"));
        QCOMPARE(m_fx->listing(), expected);
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, path);
        if (copied) {
            QCOMPARE(m_fx->read(copy), mine);
            QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
        }
        // The item's copy is current: the next pull neither fetches nor sets anything aside.
        const int downloads = contentRequests();
        pullAgain();
        QCOMPARE(contentRequests(), downloads);
        QCOMPARE(m_fx->listing(), expected);
    }

    // Bytes that cannot be flushed to the disk never take the file's place: the old
    // version stays, no partial file is left, and the next pull fetches the new one again.
    void downloadThatCannotBeFlushedLeavesTheOldFile()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "v1\n");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QString partial = MirrorDownloader::partialPathFor(m_fx->local(QStringLiteral("a.txt")));
        int partialSteps = 0;
        // The partial file's second step is its flush, once the content has arrived.
        m_fx->engine->downloader().setFileFault(
            [&partialSteps, partial](const QString& at) { return at == partial && ++partialSteps == 2; });
        m_tree->node(QStringLiteral("a")).content = "v2\n";
        const int downloads = contentRequests();
        pullAgain();
        m_fx->engine->downloader().setFileFault({});

        QCOMPARE(partialSteps, 2);
        QCOMPARE(contentRequests() - downloads, 1);
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\n"));
        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("a.txt") });
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v2\n"));
    }

    // The outbox's questions about a file follow it: its base after a pull, a push and a
    // move by the service; a stale edit's bytes go aside and the pull brings the service's.
    void contentUpdateBaseFollowsTheFile()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "v1\n");
        QVERIFY(m_fx->startAndPull(*m_tree));
        RealLocalSyncEngine& engine = *m_fx->engine;
        const QString first = m_fx->local(QStringLiteral("a.txt"));
        QCOMPARE(runTask(engine.baseHash(kDrive, first)), std::optional(FakeMirrorTree::sha256("v1\n")));
        QCOMPARE(runTask(engine.baseHash(QStringLiteral("d2"), first)), std::nullopt);

        engine.contentPushed(kDrive, first, QStringLiteral("a"), QStringLiteral("pushed"));
        QCOMPARE(runTask(engine.baseHash(kDrive, first)), std::optional<QString>(QStringLiteral("pushed")));
        m_tree->node(QStringLiteral("a")).hashOverride = QStringLiteral("pushed");

        m_tree->move(QStringLiteral("a"), kRoot, QStringLiteral("b.txt"));
        pullAgain();
        const QString moved = m_fx->local(QStringLiteral("b.txt"));
        QCOMPARE(engine.currentPath(kDrive, QStringLiteral("a"), first), moved);
        QCOMPARE(runTask(engine.baseHash(kDrive, moved)), std::optional<QString>(QStringLiteral("pushed")));

        m_fx->write(QStringLiteral("b.txt"), "v1\nmine\n");
        QVERIFY(runTask(engine.keepLocalAsConflict(kDrive, moved)));
        const QString copy = QStringLiteral("b (conflit %1).txt").arg(FakeMirrorTree::sha256("v1\nmine\n").left(12));
        QCOMPARE(m_fx->read(copy), QByteArray("v1\nmine\n"));
        QVERIFY(!QFileInfo::exists(moved));
        QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
        m_tree->node(QStringLiteral("a")).hashOverride.reset();
        m_tree->node(QStringLiteral("a")).content = "v1\ntheirs\n";
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("v1\ntheirs\n"));
    }

    // Another client's write lands between the outbox's look at the base and its write:
    // the write replaces it, and the version it replaced comes back from the service's
    // history as a conflict copy beside the file, sent like any conflict copy. Bytes equal
    // to ours make no copy; a version that cannot be fetched leaves the push done.
    void contentUpdateKeepsTheVersionItReplaced_data()
    {
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<bool>("versionServed");
        QTest::addColumn<bool>("copied");
        QTest::newRow("other bytes") << QByteArray("v1\ntheirs\n") << true << true;
        QTest::newRow("same bytes as ours") << QByteArray("v1\nmine\n") << true << false;
        QTest::newRow("version not served") << QByteArray("v1\ntheirs\n") << false << false;
    }
    void contentUpdateKeepsTheVersionItReplaced()
    {
        QFETCH(QByteArray, theirs);
        QFETCH(bool, versionServed);
        QFETCH(bool, copied);
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "v1\n");
        m_tree->serveContentUpdates(m_fx->service);
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        FakeMirrorTree* tree = m_tree.get();
        auto landed = std::make_shared<bool>(false);
        // The look sees version 1 with the base's hash; the other write follows at once.
        m_fx->service.on(
            "GET", QStringLiteral("/api/v1/drives/d1/items/a"), [tree, theirs, landed](const RecordedRequest&) {
                const FakeResponse look = FakeResponse::data(tree->itemJson(tree->node(QStringLiteral("a"))));
                if (!std::exchange(*landed, true))
                    tree->replaceContent(QStringLiteral("a"), theirs);
                return look;
            });
        if (!versionServed)
            m_fx->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/a/versions/:n/content"),
                FakeResponse::error(503, QStringLiteral("indisponible")));
        SyncJournalStore outbox(m_fx->database);
        OutboxPushService push(outbox, *m_fx->files, m_fx->clock);
        VersionRemoteDatasource versions(*m_fx->client, m_fx->clock);
        push.setContentBase(m_fx->engine.get());
        push.setReplacedVersionSource(&versions);
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QStringLiteral("op-1"),
            .driveId = kDrive,
            .opType = QStringLiteral("update_content"),
            .createdAt = m_fx->clock.nowUtc() });
        entry.itemId = QStringLiteral("a");
        entry.payload = QString::fromUtf8(
            QJsonDocument(QJsonObject { { "localPath", m_fx->local(QStringLiteral("a.txt")) } }).toJson());
        const qint64 seq = runTask(m_fx->database.appendJournal(std::move(entry)));

        QCOMPARE(runTask(push.drain()), 1);
        QCOMPARE(m_tree->node(QStringLiteral("a")).content, QByteArray("v1\nmine\n"));
        QCOMPARE(
            m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/a/versions/2/content")).size(), 1);
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\nmine\n"));
        const QString copy = QStringLiteral("a (conflit %1).txt").arg(FakeMirrorTree::sha256(theirs).left(12));
        QCOMPARE(m_fx->listing(),
            copied ? (QStringList { copy, QStringLiteral("a.txt") }) : QStringList { QStringLiteral("a.txt") });
        std::function<std::vector<ConflictRow>(DbConnection&)> query
            = [](DbConnection& db) { return db.select<ConflictRecordsTable>({}, QStringLiteral("\"id\" ASC")); };
        const std::vector<ConflictRow> conflicts
            = runTask(m_fx->database.run<std::vector<ConflictRow>>(std::move(query)));
        QCOMPARE(conflicts.size(), std::size_t(copied ? 1 : 0));
        if (!copied)
            return;
        QCOMPARE(m_fx->read(copy), theirs);
        QVERIFY(waitUntil([&] { return m_fx->uploads.names().contains(copy); }));
        QCOMPARE(conflicts.front().itemId, QStringLiteral("a"));
        QCOMPARE(conflicts.front().kind, QStringLiteral("update_update"));
        QCOMPARE(conflicts.front().localJournalSeq, std::optional<qint64>(seq));
    }

    // A pull the service fails ends in error, never in synced, so that nobody is told the
    // folder is up to date; the next pull that succeeds ends in synced again.
    void failedPullEndsInErrorNotSynced()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        const QString rootChildren = QStringLiteral("/api/v1/drives/d1/items/root/children");
        m_fx->service.on("GET", rootChildren, FakeResponse::error(503, QStringLiteral("indisponible")));
        QList<LocalSyncStatus> statuses;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&statuses](LocalSyncStatus status) { statuses.append(status); });

        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(statuses,
            (QList<LocalSyncStatus> { LocalSyncStatus::synced, LocalSyncStatus::downloading, LocalSyncStatus::error }));
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("a.txt"))));

        // The tree's routes again, newer than the failing one.
        FakeMirrorTree healed(m_fx->service, kDrive, kRoot);
        healed.addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        statuses.clear();
        pullAgain();
        QCOMPARE(statuses, (QList<LocalSyncStatus> { LocalSyncStatus::downloading, LocalSyncStatus::synced }));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("alpha"));
    }

    // One pull at a time: a pull asked for while another runs is dropped and its
    // rescanAll completes at once; nothing follows the running pull, and what came on the
    // service after its listing waits for the next pull.
    void pullAskedDuringAnotherIsDropped()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const int listed = listingRequests();
        m_tree->listingDelayMs.insert(kRoot, 3000);
        QCoro::Task<> running = m_fx->engine->rescanAll();
        QTRY_COMPARE_WITH_TIMEOUT(listingRequests(), listed + 1, 10000);
        m_tree->addFile(QStringLiteral("b"), kRoot, QStringLiteral("b.txt"), "beta");

        QCoro::Task<> dropped = m_fx->engine->rescanAll();
        QVERIFY(dropped.isReady());
        QVERIFY(!running.isReady());
        runTask(std::move(dropped));
        runTask(std::move(running), 60000);
        QVERIFY(!m_fx->engine->pullUnderWay());
        QVERIFY(m_fx->settle());
        QCOMPARE(listingRequests(), listed + 1);
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("b.txt"))));

        m_tree->listingDelayMs.clear();
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("beta"));
    }

    // A listing that keeps announcing pages without naming anything new (the first page
    // again and again) fails the pull instead of being taken as complete: the files it
    // never names stay on this side.
    void endlessListingFailsThePullAndKeepsFiles()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("b"), kRoot, QStringLiteral("b.txt"), "beta");
        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("beta"));

        const QJsonObject first = m_tree->itemJson(m_tree->node(QStringLiteral("a")));
        m_fx->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/root/children"),
            [first](const RecordedRequest& request) {
                const int page = qMax(1, request.queryItem(QStringLiteral("page")).toInt());
                return FakeResponse::page(QJsonArray { first }, page, 100, 1000);
            });
        QList<LocalSyncStatus> statuses;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&statuses](LocalSyncStatus status) { statuses.append(status); });
        pullAgain();
        QCOMPARE(statuses.value(statuses.size() - 1), LocalSyncStatus::error);
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("beta"));
        QCOMPARE(listingRequests(), 3); // the first pull's page, then two of the endless one
    }

    // A locally edited file keeps its bytes and gets the server version beside it; a
    // file lying at a path without a mapping is set aside, never overwritten; one that
    // already holds the server version is taken as it is.
    void conflictCopiesKeepLocalBytes()
    {
        m_tree->addFile(QStringLiteral("r"), kRoot, QStringLiteral("Rapport.docx"), "server v1");
        m_tree->addFile(QStringLiteral("u"), kRoot, QStringLiteral("notes.txt"), "server notes");
        m_tree->addFile(QStringLiteral("s"), kRoot, QStringLiteral("same.txt"), "same bytes");
        m_fx->write(QStringLiteral("notes.txt"), "my own notes");
        m_fx->write(QStringLiteral("same.txt"), "same bytes");
        QVERIFY(m_fx->startAndPull(*m_tree));

        const QString localHash = FakeMirrorTree::sha256("my own notes").left(12);
        QCOMPARE(m_fx->read(QStringLiteral("notes.txt")), QByteArray("server notes"));
        QCOMPARE(m_fx->read(QStringLiteral("notes (conflit %1).txt").arg(localHash)), QByteArray("my own notes"));
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("s"))->localPath, m_fx->local(QStringLiteral("same.txt")));
        QCOMPARE(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/s/content")).size(), 0);

        // The user edits the file; the edit is recorded but not yet pushed.
        m_fx->write(QStringLiteral("Rapport.docx"), "my edit");
        const std::optional<DriveItem> cached = runTask(m_fx->cache->cachedItem(QStringLiteral("r")));
        QVERIFY(cached);
        runTask(m_fx->cache->markDirty(*cached, QStringLiteral("update_content"), QJsonObject {}));
        m_tree->node(QStringLiteral("r")).content = "server v2";
        pullAgain();

        const QString serverHash = FakeMirrorTree::sha256("server v2").left(12);
        QCOMPARE(m_fx->read(QStringLiteral("Rapport.docx")), QByteArray("my edit"));
        QCOMPARE(m_fx->read(QStringLiteral("Rapport (conflit %1).docx").arg(serverHash)), QByteArray("server v2"));

        // Both copies go to the service as new files, so that other clients get both sides.
        const QStringList copies { QStringLiteral("notes (conflit %1).txt").arg(localHash),
            QStringLiteral("Rapport (conflit %1).docx").arg(serverHash) };
        QVERIFY(waitUntil([&] {
            const QStringList sent = m_fx->uploads.names();
            return std::all_of(
                copies.cbegin(), copies.cend(), [&](const QString& copy) { return sent.contains(copy); });
        }));
    }

    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("dot-dot folder") << QStringLiteral("..") << true;
        QTest::newRow("dot file") << QStringLiteral(".") << false;
        QTest::newRow("slash") << QStringLiteral("../../escape.txt") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\escape.txt") << false;
        QTest::newRow("device") << QStringLiteral("CON") << false;
        QTest::newRow("device with extension") << QStringLiteral("nul.txt") << false;
        QTest::newRow("trailing dot") << QStringLiteral("report.") << false;
        QTest::newRow("trailing space") << QStringLiteral("report ") << true;
        QTest::newRow("colon") << QStringLiteral("a:b") << false;
        QTest::newRow("control character") << QStringLiteral("bell\u0007.txt") << false;
        QTest::newRow("empty") << QString() << false;
    }
    // Illegal names are reported and never written, and still count as on the server.
    void hostileNamesStayInside()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        if (folder) {
            m_tree->addFolder(QStringLiteral("h"), kRoot, name);
            m_tree->addFile(QStringLiteral("below"), QStringLiteral("h"), QStringLiteral("escape.txt"), "x");
        } else {
            m_tree->addFile(QStringLiteral("h"), kRoot, name, "x");
        }
        m_tree->addFile(QStringLiteral("ok"), kRoot, QStringLiteral("ok.txt"), "fine");
        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("ok.txt") });
        QDirIterator everything(m_dir->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (everything.hasNext())
            QVERIFY2(!everything.next().contains(QStringLiteral("escape")), qPrintable(everything.filePath()));
        QCOMPARE(m_fx->engine->unmaterializableItems().value(QStringLiteral("h")), UnmaterializableReason::illegalName);

        // Given a legal name, the item is written and leaves the report.
        m_tree->move(QStringLiteral("h"), kRoot, QStringLiteral("renamed"));
        pullAgain();
        QVERIFY(!m_fx->engine->unmaterializableItems().contains(QStringLiteral("h")));
        QVERIFY(QFileInfo::exists(m_fx->local(QStringLiteral("renamed"))));
    }

    // Two names that differ by case: the first listed is written, the other reported;
    // a symbolic link in the folder cannot lead the mirror outside; a hash that is not
    // hexadecimal names no conflict copy; content that fails its hash is not kept.
    void collisionsLinksAndBadHashes()
    {
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), m_fx->local(QStringLiteral("Linked"))));
        m_tree->addFolder(QStringLiteral("l"), kRoot, QStringLiteral("Linked"));
        m_tree->addFile(QStringLiteral("in-link"), QStringLiteral("l"), QStringLiteral("x.txt"), "x");
        m_tree->addFile(QStringLiteral("upper"), kRoot, QStringLiteral("Report.txt"), "upper");
        m_tree->addFile(QStringLiteral("lower"), kRoot, QStringLiteral("report.txt"), "lower");
        m_tree->addFile(QStringLiteral("bad"), kRoot, QStringLiteral("bad.txt"), "real");
        m_tree->node(QStringLiteral("bad")).hashOverride = FakeMirrorTree::sha256("other");
        m_tree->addFile(QStringLiteral("odd"), kRoot, QStringLiteral("odd.txt"), "v1");
        QVERIFY(m_fx->startAndPull(*m_tree));

        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(m_fx->engine->unmaterializablePaths(),
            (QHash<QString, UnmaterializableReason> {
                { m_fx->local(QStringLiteral("Linked")), UnmaterializableReason::symbolicLink } }));
        QCOMPARE(m_fx->read(QStringLiteral("Report.txt")), QByteArray("upper"));
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("report.txt"))));
        QCOMPARE(m_fx->engine->unmaterializableItems().value(QStringLiteral("lower")),
            UnmaterializableReason::caseCollision);
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("bad.txt"))));

        m_fx->write(QStringLiteral("odd.txt"), "edited");
        const std::optional<DriveItem> cached = runTask(m_fx->cache->cachedItem(QStringLiteral("odd")));
        runTask(m_fx->cache->markDirty(*cached, QStringLiteral("update_content"), QJsonObject {}));
        m_tree->node(QStringLiteral("odd")).content = "v2";
        m_tree->node(QStringLiteral("odd")).hashOverride = QStringLiteral("../../../etc");
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("odd.txt")), QByteArray("edited"));
        const QStringList listing = m_fx->listing();
        QVERIFY2(!listing.join(QLatin1Char(',')).contains(QStringLiteral("conflit")), qPrintable(listing.join(',')));
    }

    void overLongNamesAreLeftOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("300 characters") << QString(300, QLatin1Char('n')) << false;
        // The partial download's name adds a dot and a suffix to the final one.
        QTest::newRow("only the partial name too long") << QString(250, QLatin1Char('n')) << false;
        QTest::newRow("130 two-byte characters") << QString(130, QChar(0x00E9)) << false;
        QTest::newRow("longest that fits")
            << QString(255 - 1 - int(MirrorDownloader::partialSuffix.size()), QLatin1Char('n')) << true;
    }
    // A name the disk refuses is reported, never asked for, and the item is written once
    // it gets a shorter name.
    void overLongNamesAreLeftOut()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        m_tree->addFile(QStringLiteral("long"), kRoot, name, "long");
        m_tree->addFile(QStringLiteral("ok"), kRoot, QStringLiteral("ok.txt"), "fine");
        QVERIFY(m_fx->startAndPull(*m_tree));
        pullAgain();

        const QString contentPath = QStringLiteral("/api/v1/drives/d1/items/long/content");
        if (written) {
            QCOMPARE(m_fx->read(name), QByteArray("long"));
            QVERIFY(!m_fx->engine->unmaterializableItems().contains(QStringLiteral("long")));
            return;
        }
        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("ok.txt") });
        QCOMPARE(m_fx->service.requestsTo("GET", contentPath).size(), 0);
        QCOMPARE(
            m_fx->engine->unmaterializableItems().value(QStringLiteral("long")), UnmaterializableReason::nameTooLong);

        m_tree->move(QStringLiteral("long"), kRoot, QStringLiteral("court.txt"));
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("court.txt")), QByteArray("long"));
        QVERIFY(!m_fx->engine->unmaterializableItems().contains(QStringLiteral("long")));
    }

    void securityBlockedFilesAreNotWritten_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::newRow("infected") << QStringLiteral("scanStatus") << QStringLiteral("INFECTED");
        QTest::newRow("blocked by the data-loss rules") << QStringLiteral("dlpStatus") << QStringLiteral("BLOCKED");
    }
    // A file the service reports infected or blocked is never fetched nor written; it is
    // reported with its reason, still counts as on the server, and is written once the
    // service releases it.
    void securityBlockedFilesAreNotWritten()
    {
        QFETCH(QString, member);
        QFETCH(QString, value);
        m_tree->addFolder(QStringLiteral("arch"), kRoot, QStringLiteral("Archives"));
        m_tree->addFile(QStringLiteral("bad"), QStringLiteral("arch"), QStringLiteral("facture-suspecte.txt"), "X5O!");
        m_tree->node(QStringLiteral("bad")).extra = QJsonObject { { member, value } };
        m_tree->addFile(QStringLiteral("ok"), QStringLiteral("arch"), QStringLiteral("ok.txt"), "fine");
        QVERIFY(m_fx->startAndPull(*m_tree));
        pullAgain();

        const QString badPath = QStringLiteral("Archives/facture-suspecte.txt");
        QVERIFY(!QFileInfo::exists(m_fx->local(badPath)));
        QCOMPARE(m_fx->read(QStringLiteral("Archives/ok.txt")), QByteArray("fine"));
        QCOMPARE(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/bad/content")).size(), 0);
        QCOMPARE(m_fx->engine->unmaterializableItems().value(QStringLiteral("bad")),
            UnmaterializableReason::securityBlocked);

        m_tree->node(QStringLiteral("bad")).extra = QJsonObject { { member, QStringLiteral("CLEAN") } };
        pullAgain();
        QCOMPARE(m_fx->read(badPath), QByteArray("X5O!"));
        QVERIFY(!m_fx->engine->unmaterializableItems().contains(QStringLiteral("bad")));
    }

    void linkedFolderKeepsWhatItLeadsTo_data()
    {
        QTest::addColumn<QString>("goneOnServer");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a file below") << QStringLiteral("a");
        QTest::newRow("the folder") << QStringLiteral("f");
    }
    // The user moves a synced folder out of the sync folder and leaves a link to it in
    // its place: the files behind the link keep their bytes, whatever the service lost.
    void linkedFolderKeepsWhatItLeadsTo()
    {
        QFETCH(QString, goneOnServer);
        m_tree->addFolder(QStringLiteral("f"), kRoot, QStringLiteral("Docs"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("b"), QStringLiteral("f"), QStringLiteral("b.txt"), "beta");
        QVERIFY(m_fx->startAndPull(*m_tree));
        QTemporaryDir outside;
        const QString moved = QDir(outside.path()).filePath(QStringLiteral("Docs"));
        QVERIFY(QDir().rename(m_fx->local(QStringLiteral("Docs")), moved));
        QVERIFY(QFile::link(moved, m_fx->local(QStringLiteral("Docs"))));
        if (!goneOnServer.isEmpty())
            m_tree->remove(goneOnServer);

        pullAgain();
        pullAgain();

        const auto readOutside = [&moved](const QString& name) {
            QFile file(QDir(moved).filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QCOMPARE(readOutside(QStringLiteral("a.txt")), QByteArray("alpha"));
        QCOMPARE(readOutside(QStringLiteral("b.txt")), QByteArray("beta"));
        QCOMPARE(QDir(moved).entryList(QDir::Files), (QStringList { "a.txt", "b.txt" }));
    }

    // Gone or not found is not asked again while the hash stays; a new hash is.
    // Files that the disk cannot take are not fetched: the mirror reports the bytes they
    // need, and a pull that finds room again brings them.
    void downloadsWaitForDiskSpace()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.bin"), QByteArray(3000, 'a'));
        m_tree->addFile(QStringLiteral("b"), kRoot, QStringLiteral("b.bin"), QByteArray(5000, 'b'));
        qint64 free = 0;
        m_fx->engine->downloader().setSpaceProbe([&free](const QString&) { return std::optional<qint64>(free); });
        QList<LocalSyncStatus> statuses;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&statuses](LocalSyncStatus status) { statuses.append(status); });

        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(contentRequests(), 0);
        QCOMPARE(m_fx->engine->diskSpaceNeeded(), std::optional<qint64>(8000));
        QCOMPARE(statuses.last(), LocalSyncStatus::error);

        // Room for the smaller file only: the pull takes what fits and still reports the rest.
        free = MirrorDownloader::spareBytes + 4000;
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("a.bin")), QByteArray(3000, 'a'));
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("b.bin"))));
        QCOMPARE(m_fx->engine->diskSpaceNeeded(), std::optional<qint64>(5000));

        free = qint64(1) << 40;
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("b.bin")), QByteArray(5000, 'b'));
        QCOMPARE(m_fx->engine->diskSpaceNeeded(), std::nullopt);
        QCOMPARE(statuses.last(), LocalSyncStatus::synced);
        QCOMPARE(contentRequests(), 2);
    }

    // A real file system filling up during a download: the write's failure stops the
    // pull's other downloads, leaves no partial file, and the files come once there is room.
    void diskFilledDuringADownloadStopsThePull()
    {
        const QByteArray root = QFile::encodeName(m_fx->syncRoot());
        if (::mount("tmpfs", root.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("no tmpfs can be mounted here");
        const auto unmount = qScopeGuard([&root] { ::umount2(root.constData(), MNT_DETACH); });
        // The probe says there is room: only the write finds out that there is not.
        m_fx->engine->downloader().setSpaceProbe([](const QString&) { return std::optional<qint64>(qint64(1) << 40); });
        m_tree->addFile(QStringLiteral("big"), kRoot, QStringLiteral("big.bin"), QByteArray(3 * 1024 * 1024, 'x'));
        for (int i = 0; i < 12; ++i)
            m_tree->addFile(QStringLiteral("s%1").arg(i), kRoot, QStringLiteral("s%1.txt").arg(i), QByteArray(20000, 's'));

        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("big.bin"))));
        QVERIFY(m_fx->engine->diskSpaceNeeded().value_or(0) >= 3 * 1024 * 1024);
        // Nothing was fetched after the disk was found full.
        QCOMPARE(contentRequests(), 1);
        for (const QString& entry : m_fx->listing())
            QVERIFY2(!MirrorDownloader::isPartialName(entry), qPrintable(entry));

        QCOMPARE(::mount("tmpfs", root.constData(), "tmpfs", MS_REMOUNT, "size=64m"), 0);
        m_fx->engine->downloader().setSpaceProbe({});
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("big.bin")).size(), 3 * 1024 * 1024);
        QCOMPARE(m_fx->read(QStringLiteral("s11.txt")), QByteArray(20000, 's'));
        QCOMPARE(m_fx->engine->diskSpaceNeeded(), std::nullopt);
        runTask(m_fx->engine->stop());
    }

    // A download cut by the network leaves no partial file and the file counted as still
    // to come; nothing asks for it again by itself, and the next pull downloads it from
    // its first byte. On a disk with less than 1 MiB left too, where the cut is no full disk.
    void cutDownloadComesWholeWithTheNextPull_data()
    {
        QTest::addColumn<bool>("nearlyFullDisk");
        QTest::newRow("room") << false;
        QTest::newRow("nearly full disk") << true;
    }
    void cutDownloadComesWholeWithTheNextPull()
    {
        QFETCH(bool, nearlyFullDisk);
        const QByteArray root = QFile::encodeName(m_fx->syncRoot());
        std::optional<QScopeGuard<std::function<void()>>> unmount;
        if (nearlyFullDisk) {
            if (::mount("tmpfs", root.constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP("no tmpfs can be mounted here");
            unmount.emplace([root] { ::umount2(root.constData(), MNT_DETACH); });
            // The probe says there is room: the mirror's own margin does not hold the file back.
            m_fx->engine->downloader().setSpaceProbe(
                [](const QString&) { return std::optional<qint64>(qint64(1) << 40); });
        }
        const QByteArray content = QByteArray(300000, 'r') + QByteArray(300000, 'z');
        m_tree->addFile(QStringLiteral("c"), kRoot, QStringLiteral("cut.bin"), content);
        m_tree->addFile(QStringLiteral("d"), kRoot, QStringLiteral("d.txt"), "after");
        bool cutting = true;
        QList<QByteArray> ranges;
        m_fx->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/c/content"),
            [&ranges, &cutting, content](const RecordedRequest& request) {
                ranges.append(request.header("range"));
                const FakeResponse whole = FakeResponse::raw(200, content, "application/octet-stream");
                return cutting ? whole.withChunks(65536).resetAfter(250000) : whole;
            });

        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(!QFileInfo::exists(m_fx->local(QStringLiteral("cut.bin"))));
        QCOMPARE(m_fx->read(QStringLiteral("d.txt")), QByteArray("after"));
        for (const QString& entry : m_fx->listing())
            QVERIFY2(!MirrorDownloader::isPartialName(entry), qPrintable(entry));
        QCOMPARE(m_fx->engine->pendingDownloads(), 1);
        QCOMPARE(m_fx->engine->diskSpaceNeeded(), std::nullopt);
        cutting = false;
        const qsizetype askedByThePull = ranges.size();

        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("cut.bin")), content);
        QCOMPARE(m_fx->engine->pendingDownloads(), 0);
        QVERIFY(ranges.size() > askedByThePull);
        QCOMPARE(ranges.count(QByteArray()), ranges.size());
    }

    // A file whose content crawls is cut under the transfer's rate floor: the pull does
    // not hang on it. The files after it come in their turn, and the crawling file with
    // the next pull.
    void crawlingDownloadIsCutAndTheWalkGoesOn()
    {
        QTemporaryDir dir;
        MirrorFixture fx(dir.path());
        fx.contentRateFloor = TransferRateFloor { 1024, std::chrono::milliseconds(1500) };
        QVERIFY(fx.start());
        FakeMirrorTree tree(fx.service, kDrive, kRoot);
        const QByteArray crawling(64 * 1024, 'c');
        tree.addFile(QStringLiteral("slow"), kRoot, QStringLiteral("slow.bin"), crawling);
        for (int i = 0; i < 10; ++i)
            tree.addFile(QStringLiteral("f%1").arg(i), kRoot, QStringLiteral("f%1.txt").arg(i), QByteArray(1000, char('a' + i)));
        int asked = 0;
        fx.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/slow/content"),
            [&asked, crawling](const RecordedRequest&) {
                ++asked;
                const FakeResponse whole = FakeResponse::raw(200, crawling, "application/octet-stream");
                return asked == 1 ? whole.withChunks(16, 100) : whole;
            });

        QVERIFY(fx.startAndPull(tree));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(QFileInfo(fx.local(QStringLiteral("f%1.txt").arg(i))).size(), 1000);
        QVERIFY(!QFileInfo::exists(fx.local(QStringLiteral("slow.bin"))));
        QCOMPARE(asked, 1);
        QCOMPARE(fx.engine->pendingDownloads(), 1);
        runTask(fx.engine->rescanAll(), 60000);
        QCOMPARE(fx.read(QStringLiteral("slow.bin")), crawling);
        QCOMPARE(asked, 2);
        runTask(fx.engine->stop());
    }

    void goneContentIsNotRetried()
    {
        m_tree->addFile(QStringLiteral("g"), kRoot, QStringLiteral("gone.txt"), "x");
        m_tree->node(QStringLiteral("g")).contentStatus = 410;
        QVERIFY(m_fx->startAndPull(*m_tree));
        pullAgain();
        QCOMPARE(m_fx->service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/g/content")).size(), 1);
        m_tree->node(QStringLiteral("g")).contentStatus = 200;
        m_tree->node(QStringLiteral("g")).content = "y";
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("gone.txt")), QByteArray("y"));
    }

    // The engine stops while the walk and a download run side by side: the pull ends
    // once the download has, no partial file is left, and the next start completes the
    // tree.
    void stopWhileCopiesRun()
    {
        for (int i = 0; i < 40; ++i)
            m_tree->addFile(QStringLiteral("c%1").arg(i), kRoot, QStringLiteral("c%1.bin").arg(i),
                QByteArray(30000 + i, char('a' + i % 26)));
        // Stopped once a few contents were asked for: the transfers run ahead of the
        // flushes and renames, so waiting for a rename could let every transfer end first.
        int fetched = 0;
        const QMetaObject::Connection stopping = connect(&m_fx->service, &FakeService::requestReceived, this,
            [&](const RecordedRequest& request) {
                if (request.path.endsWith(QLatin1String("/content")) && ++fetched == 5)
                    QTimer::singleShot(0, m_fx->engine.get(), [this] { runTask(m_fx->engine->stop()); });
            });
        int synced = 0;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, this,
            [&synced](LocalSyncStatus status) { synced += status == LocalSyncStatus::synced ? 1 : 0; });
        runTask(m_fx->engine->start());
        m_fx->activeDrive.load(kDrive, kRoot);
        QVERIFY(waitUntil([&] { return synced >= 2 && !m_fx->engine->isRunning(); }, 60000));
        QVERIFY(m_fx->settle());
        QVERIFY(contentRequests() < 40);
        for (const QString& entry : m_fx->listing())
            QVERIFY2(!entry.endsWith(QStringLiteral(".korvane-part")), qPrintable(entry));

        disconnect(stopping);
        QVERIFY(m_fx->startAndPull(*m_tree));
        for (int i = 0; i < 40; ++i)
            QCOMPARE(m_fx->read(QStringLiteral("c%1.bin").arg(i)), QByteArray(30000 + i, char('a' + i % 26)));
        QCOMPARE(journalPaths(*m_fx->journal, m_fx->syncRoot()).size(), 40);
    }

    // Journal writes queued together go in one transaction, yet keep their order with
    // the other kinds of write; a path gone by the time of its write is left out.
    void journalQueueKeepsOrderAcrossBatches()
    {
        m_fx->write(QStringLiteral("a.txt"), "a");
        m_fx->write(QStringLiteral("b.txt"), "b");
        const QString a = m_fx->local(QStringLiteral("a.txt"));
        MirrorJournalQueue queue(*m_fx->journal);
        queue.upsert(kDrive, a, QStringLiteral("first"));
        queue.upsert(kDrive, m_fx->local(QStringLiteral("b.txt")), QStringLiteral("ib"), QStringLiteral("hb"));
        queue.upsert(kDrive, m_fx->local(QStringLiteral("gone.txt")), QStringLiteral("ig"));
        queue.rekey(kDrive, a, m_fx->local(QStringLiteral("c.txt")));
        queue.upsert(kDrive, a, QStringLiteral("second"));
        queue.upsert(kDrive, m_fx->local(QStringLiteral("b.txt")), QStringLiteral("ib2"));
        QVERIFY(waitUntil([&] { return queue.isIdle(); }));
        QCOMPARE(journalPaths(*m_fx->journal, m_fx->syncRoot()),
            (QStringList {
                QStringLiteral("a.txt=second"), QStringLiteral("b.txt=ib2"), QStringLiteral("c.txt=first") }));
    }

    // Without an account nothing starts; the engine follows the active drive, saves the
    // mapping when the drive goes, and pauses and resumes without pulling at once.
    void lifecycleFollowsAccountDriveAndPause()
    {
        m_tree->addFile(QStringLiteral("a"), kRoot, QStringLiteral("a.txt"), "alpha");
        m_fx->folders->setAccountKey(std::nullopt);
        runTask(m_fx->engine->start());
        QVERIFY(!m_fx->engine->isRunning());
        m_fx->folders->setAccountKey(QStringLiteral("user-1"));

        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(m_fx->engine->isRunning());

        runTask(m_fx->engine->pause());
        const int listings = listingRequests();
        runTask(m_fx->engine->rescanAll());
        QCOMPARE(listingRequests(), listings);
        runTask(m_fx->engine->resume());
        QCOMPARE(listingRequests(), listings);
        pullAgain();
        QVERIFY(listingRequests() > listings);

        // The drive goes away: the mapping is written at once.
        const QString mappingPath
            = QDir(m_fx->paths.applicationSupportDir()).filePath(QStringLiteral("sync_mappings_d1.json"));
        QFile::remove(mappingPath);
        runTask(m_fx->engine->handleUploadCompletion(
            kDrive, kRoot, m_fx->local(QStringLiteral("up.txt")), QStringLiteral("up")));
        m_fx->activeDrive.set(ActiveDriveMissing {});
        QVERIFY(QFile::exists(mappingPath));
        const int withoutDrive = listingRequests();
        runTask(m_fx->engine->rescanAll());
        QCOMPARE(listingRequests(), withoutDrive);

        runTask(m_fx->engine->stop());
        QVERIFY(!m_fx->engine->isRunning());
        QVERIFY(!m_fx->engine->mappingForItem(QStringLiteral("a")));
        // Start after stop builds the mirror again from the mapping file and the journal.
        QVERIFY(m_fx->startAndPull(*m_tree));
        QCOMPARE(m_fx->engine->mappingForItem(QStringLiteral("a"))->localPath, m_fx->local(QStringLiteral("a.txt")));
    }

    // A second engine on the same sync folder, from another data folder (another
    // profile): it writes and sends nothing there and says why; it takes the folder
    // over once the first lets it go.
    void secondEngineOnTheSameFolderStandsAside()
    {
        QTemporaryDir dirA;
        QTemporaryDir dirB;
        MirrorFixture first(dirA.path());
        QVERIFY(first.start());
        FakeMirrorTree treeA(first.service, QStringLiteral("d1"), QStringLiteral("root"));
        treeA.addFile(QStringLiteral("a"), QStringLiteral("root"), QStringLiteral("a.txt"), "premier");
        QVERIFY(first.startAndPull(treeA));

        MirrorFixture second(dirB.path());
        second.paths.setUserProfileDir(QDir(dirA.path()).filePath(QStringLiteral("home")));
        QVERIFY(second.start());
        QCOMPARE(second.syncRoot(), first.syncRoot());
        FakeMirrorTree treeB(second.service, QStringLiteral("d1"), QStringLiteral("root"));
        treeB.addFile(QStringLiteral("b"), QStringLiteral("root"), QStringLiteral("b.txt"), "second");
        QList<LocalSyncStatus> statuses;
        QObject::connect(second.engine.get(), &RealLocalSyncEngine::statusChanged, second.engine.get(),
            [&statuses](LocalSyncStatus status) { statuses.append(status); });
        runTask(second.engine->start());
        second.activeDrive.load(treeB.driveId(), treeB.rootId());
        runTask(second.engine->rescanAll());
        QTRY_VERIFY(!statuses.isEmpty() && statuses.last() == LocalSyncStatus::error);
        QCOMPARE(second.engine->folderHeldElsewhere(), std::optional(second.syncRoot()));
        QVERIFY(second.service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:id/children")).isEmpty());
        QVERIFY(!QFileInfo::exists(second.local(QStringLiteral("b.txt"))));
        QCOMPARE(first.read(QStringLiteral("a.txt")), QByteArray("premier"));

        runTask(first.engine->stop());
        runTask(second.engine->rescanAll());
        QTRY_COMPARE(second.read(QStringLiteral("b.txt")), QByteArray("second"));
        QCOMPARE(second.engine->folderHeldElsewhere(), std::nullopt);
        runTask(second.engine->stop());
    }

    // A sync folder handed from one profile to another, whose account is another: the
    // first account's files left in it never reach the second account's drive. The
    // second profile knows nothing of the folder; the folder itself names its owner, and
    // the second account gets a folder of its own, as in one profile.
    void anotherAccountsFolderFromAnotherProfileIsNotTaken()
    {
        QTemporaryDir dirA;
        QTemporaryDir dirB;
        MirrorFixture first(dirA.path());
        QVERIFY(first.start());
        FakeMirrorTree treeA(first.service, QStringLiteral("d1"), QStringLiteral("root"));
        treeA.addFile(QStringLiteral("a"), QStringLiteral("root"), QStringLiteral("a.txt"), "premier compte");
        QVERIFY(first.startAndPull(treeA));
        first.write(QStringLiteral("pas encore envoye.txt"), "brouillon");
        runTask(first.engine->stop());

        MirrorFixture second(dirB.path());
        second.paths.setUserProfileDir(QDir(dirA.path()).filePath(QStringLiteral("home")));
        QVERIFY(second.start());
        second.folders->setAccountKey(QStringLiteral("user-2"));
        FakeMirrorTree treeB(second.service, QStringLiteral("d2"), QStringLiteral("root2"));
        treeB.addFile(QStringLiteral("b"), QStringLiteral("root2"), QStringLiteral("b.txt"), "second compte");
        QVERIFY(second.startAndPull(treeB));

        QVERIFY(second.syncRoot() != first.syncRoot());
        QCOMPARE(second.read(QStringLiteral("b.txt")), QByteArray("second compte"));
        QVERIFY(second.uploads.uploads.isEmpty());
        const QList<RecordedRequest> sent = second.service.requests();
        QVERIFY(std::none_of(sent.cbegin(), sent.cend(), [](const RecordedRequest& request) {
            return request.method != "GET";
        }));
        QCOMPARE(first.read(QStringLiteral("a.txt")), QByteArray("premier compte"));
        QCOMPARE(first.read(QStringLiteral("pas encore envoye.txt")), QByteArray("brouillon"));
        QVERIFY(!QFileInfo::exists(first.local(QStringLiteral("b.txt"))));
        runTask(second.engine->stop());

        // The first account, back in its own profile, still has its folder.
        runTask(first.engine->start());
        QCOMPARE(first.syncRoot(), QDir(QDir(dirA.path()).filePath(QStringLiteral("home"))).filePath(QStringLiteral("Korvane")));
        runTask(first.engine->stop());
    }
};

KORVANE_TEST(LocalSyncEngineTest)
#include "local_sync_engine_test.moc"
