#include "data_engine/local_drive_repository.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/data/mirror_hold_store.h"
#include "features/sync/data/sync_folder_identity.h"
#include "features/sync/data/sync_folder_lock.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/fake_drive_edits.h"
#include "sync/mirror_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <variant>
#include <memory>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(korvane::SyncFolderTrouble)

namespace {

const QString kSafetyDrive = QStringLiteral("d1");
const QString kSafetyRoot = QStringLiteral("root");

QByteArray contentOf(int index)
{
    return QByteArrayLiteral("contenu du fichier ") + QByteArray::number(index);
}

// The real cache, except that one item's row goes from it just before a chosen read of
// it, as when another reader of the service's changes drops a deleted item while the
// mirror is between its decision and its action.
class VanishingCache final : public LocalDriveRepository {
public:
    explicit VanishingCache(LocalDriveRepository& real)
        : m_real(real)
    {
    }
    // The row of itemId goes before its readsLeft-th read from now.
    void vanishAt(const QString& itemId, int readsLeft)
    {
        m_itemId = itemId;
        m_readsLeft = readsLeft;
    }

    QCoro::Task<std::optional<DriveItem>> cachedItem(QString itemId) override
    {
        if (itemId == m_itemId && m_readsLeft > 0 && --m_readsLeft == 0) {
            QCoro::Task<> removing = m_real.deleteItem(itemId);
            co_await std::move(removing);
        }
        QCoro::Task<std::optional<DriveItem>> reading = m_real.cachedItem(itemId);
        const std::optional<DriveItem> item = co_await std::move(reading);
        co_return item;
    }
    QCoro::Task<QList<DriveItem>> readFolder(QString driveId, QString folderId) override
    {
        return m_real.readFolder(std::move(driveId), std::move(folderId));
    }
    std::unique_ptr<LiveQuery<QList<DriveItem>>> watchFolder(const QString& driveId, const QString& folderId) override
    {
        return m_real.watchFolder(driveId, folderId);
    }
    QCoro::Task<std::optional<DriveItem>> cachedRoot(QString driveId) override
    {
        return m_real.cachedRoot(std::move(driveId));
    }
    QCoro::Task<> upsertItem(DriveItem item) override { return m_real.upsertItem(std::move(item)); }
    QCoro::Task<> deleteItem(QString itemId) override { return m_real.deleteItem(std::move(itemId)); }
    QCoro::Task<> markDirty(DriveItem item, QString operationType, QJsonObject payload) override
    {
        return m_real.markDirty(std::move(item), std::move(operationType), std::move(payload));
    }
    QCoro::Task<bool> hasUnsyncedLocalEdits(QString itemId) override
    {
        return m_real.hasUnsyncedLocalEdits(std::move(itemId));
    }
    QCoro::Task<bool> hasContentUpdateUnderWay(QString itemId) override
    {
        return m_real.hasContentUpdateUnderWay(std::move(itemId));
    }
    QCoro::Task<> recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus) override
    {
        return m_real.recordSecurityState(std::move(itemId), scanStatus, dlpStatus);
    }
    QCoro::Task<QSet<QString>> refreshUnlessEdited(QList<DriveItem> items) override
    {
        return m_real.refreshUnlessEdited(std::move(items));
    }
    QCoro::Task<> recordDeleteConflict(QString itemId) override
    {
        return m_real.recordDeleteConflict(std::move(itemId));
    }
    QCoro::Task<> dropLocalEdits(QString itemId) override { return m_real.dropLocalEdits(std::move(itemId)); }
    QCoro::Task<> hydrateFolder(QString driveId, QString folderId) override
    {
        return m_real.hydrateFolder(std::move(driveId), std::move(folderId));
    }

private:
    LocalDriveRepository& m_real;
    QString m_itemId;
    int m_readsLeft = 0;
};

} // namespace

// The mirror with its real watcher on a real sync folder, against the fake service: a
// folder that goes missing or is emptied, and a mass deletion, never empty the drive on
// the service behind the user's back.
class MirrorSafetyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;
    std::unique_ptr<FakeDriveEdits> m_edits;

    int deletions() const
    {
        const QList<RecordedRequest> all = m_fx->service.requests();
        return int(std::count_if(
            all.cbegin(), all.cend(), [](const RecordedRequest& request) { return request.method == "DELETE"; }));
    }
    // "Lot/f00.txt" ... in the folder Lot, and three files beside it that stay.
    void serveDrive(int filesInLot)
    {
        m_tree->addFolder(QStringLiteral("lot"), kSafetyRoot, QStringLiteral("Lot"));
        for (int i = 0; i < filesInLot; ++i) {
            m_tree->addFile(QStringLiteral("f%1").arg(i), QStringLiteral("lot"),
                QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), contentOf(i));
        }
        for (int i = 0; i < 3; ++i)
            m_tree->addFile(QStringLiteral("k%1").arg(i), kSafetyRoot, QStringLiteral("garde%1.txt").arg(i), "reste");
    }
    QString lotFile(int i) const
    {
        return m_fx->local(QStringLiteral("Lot/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    }
    void startWatching()
    {
        m_fx->watchLocalChanges = true;
        m_fx->debounce = 60ms;
        m_fx->pipelineTimings = LocalChangePipeline::Timings { 300ms, 150ms, 20ms, {}, 300ms, 5000ms };
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QTRY_VERIFY(m_fx->engine->pipeline().isIdle());
        // The pull's own writes are no longer taken for the mirror's.
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
    }
    // A restart of the process on the same folder, database and hold files.
    void restart()
    {
        runTask(m_fx->engine->stop());
        m_fx->activeDrive.set(ActiveDriveInitial {});
        m_fx->makeEngine();
        runTask(m_fx->engine->start());
        // The first pull ends, or the drive's mirror stays paused on its folder.
        bool loaded = false;
        RealLocalSyncEngine* engine = m_fx->engine.get();
        connect(engine, &RealLocalSyncEngine::statusChanged, engine, [&loaded](LocalSyncStatus status) {
            loaded = loaded || status == LocalSyncStatus::synced || status == LocalSyncStatus::error;
        });
        m_fx->activeDrive.load(m_tree->driveId(), m_tree->rootId());
        QTRY_VERIFY_WITH_TIMEOUT(loaded || engine->pauseState().folderTrouble, 60000);
        QVERIFY(m_fx->settle());
        disconnect(engine, &RealLocalSyncEngine::statusChanged, engine, nullptr);
    }
    // Long enough for every deletion the watcher saw to come due and be weighed.
    void letDeletionsComeDue()
    {
        QTest::qWait(1500);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kSafetyDrive, kSafetyRoot);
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

    // The sync folder deleted, or everything taken out of it (more than a small deletion
    // takes: a few files go as deletions), while the mirror runs:
    // nothing is deleted on the service, the mirror pauses with the reason the banner
    // gives, a restart keeps it paused, and downloading the drive again brings every
    // file back with its content.
    void lostFolderPausesWithoutDeleting_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("removeFolder");
        QTest::addColumn<SyncFolderTrouble>("trouble");
        QTest::newRow("large folder removed") << 40 << true << SyncFolderTrouble::missing;
        QTest::newRow("small folder removed") << 4 << true << SyncFolderTrouble::missing;
        QTest::newRow("large folder emptied") << 40 << false << SyncFolderTrouble::emptied;
    }
    void lostFolderPausesWithoutDeleting()
    {
        QFETCH(int, files);
        QFETCH(bool, removeFolder);
        QFETCH(SyncFolderTrouble, trouble);
        serveDrive(files);
        startWatching();
        const QString root = m_fx->syncRoot();
        QVERIFY(QFileInfo::exists(lotFile(0)));

        if (removeFolder) {
            QVERIFY(QDir(root).removeRecursively());
        } else {
            const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& entry : entries) {
                const QString path = QDir(root).filePath(entry);
                QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->engine->pauseState().folderTrouble, std::optional(trouble), 10000);
        letDeletionsComeDue();
        QCOMPARE(deletions(), 0);
        QVERIFY(m_fx->engine->isPaused());
        QCOMPARE(m_fx->engine->pauseState().syncFolder, root);

        // A restart finds the folder as it was left (made again, empty, by the binding).
        QDir().mkpath(root);
        restart();
        QVERIFY(m_fx->engine->isPaused());
        QVERIFY(m_fx->engine->pauseState().folderTrouble.has_value());
        QVERIFY(!QFileInfo::exists(lotFile(0)));
        if (files > MassDeletionGuard::threshold) {
            // Empty where more than a small deletion stood: still the folder lost.
            QVERIFY(!runTask(m_fx->engine->lookForSyncFolderAgain()));
            QVERIFY(m_fx->engine->isPaused());
            QVERIFY(runTask(m_fx->engine->downloadDriveAgain(), 60000));
        } else {
            // A few files: the folder made again counts as found, and is filled again.
            QVERIFY(runTask(m_fx->engine->lookForSyncFolderAgain(), 60000));
        }
        QVERIFY(!m_fx->engine->isPaused());
        QVERIFY(m_fx->settle());
        for (int i = 0; i < files; ++i)
            QCOMPARE(m_fx->read(QStringLiteral("Lot/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), contentOf(i));
        QCOMPARE(deletions(), 0);
        QVERIFY(!QFileInfo::exists(
            QDir(m_fx->paths.applicationSupportDir()).filePath(MirrorHoldStore::filePrefix + kSafetyDrive + ".json")));
    }

    // After the local data was purged or the device unlinked (the journal holds nothing
    // for the drive), an empty folder is a fresh start: what held the mirror is over
    // and the drive comes down again, whatever the leftover mapping file says.
    void purgedLocalDataStartsAfresh()
    {
        serveDrive(25);
        startWatching();
        const QString root = m_fx->syncRoot();
        QVERIFY(QDir(root).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pauseState().folderTrouble.has_value(), 10000);
        runTask(m_fx->engine->stop());
        runTask(m_fx->journal->removeSubtree(kSafetyDrive, root));
        QVERIFY(QDir().mkpath(root));

        restart();
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->engine->isPaused(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->read(QStringLiteral("Lot/f24.txt")), contentOf(24), 20000);
        QVERIFY(!m_fx->engine->pauseState().folderTrouble);
        QCOMPARE(deletions(), 0);
    }

    // The folder comes back as it was (a disk mounted again, a folder moved back): the
    // mirror resumes where it stood, nothing deleted, nothing downloaded again.
    void folderBackResumes()
    {
        serveDrive(25);
        startWatching();
        const QString root = m_fx->syncRoot();
        const QString aside = m_dir->filePath(QStringLiteral("aside"));
        QVERIFY(QDir().rename(root, aside));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_fx->engine->pauseState().folderTrouble, std::optional(SyncFolderTrouble::missing), 10000);
        QVERIFY(!runTask(m_fx->engine->lookForSyncFolderAgain()));

        QVERIFY(QDir().rename(aside, root));
        QVERIFY(runTask(m_fx->engine->lookForSyncFolderAgain(), 60000));
        QVERIFY(!m_fx->engine->isPaused());
        QVERIFY(m_fx->settle());
        QCOMPARE(deletions(), 0);
        QCOMPARE(m_fx->read(QStringLiteral("Lot/f07.txt")), contentOf(7));
        // Followed again: a deletion now is the user's.
        QVERIFY(QFile::remove(lotFile(3)));
        QTRY_COMPARE_WITH_TIMEOUT(deletions(), 1, 10000);
    }

    // More than 20 mapped items leaving at once wait for the user; the held batch
    // survives a restart (the files are not written back behind the question); the
    // answer then deletes them on the service, or downloads them back.
    void massDeletionWaitsForTheAnswer_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("deleted on the service too") << true;
        QTest::newRow("restored") << false;
    }
    void massDeletionWaitsForTheAnswer()
    {
        QFETCH(bool, confirm);
        serveDrive(21);
        startWatching();
        for (int i = 0; i < 21; ++i)
            QVERIFY(QFile::remove(lotFile(i)));
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->engine->pauseState().heldDeletionCount, 21, 10000);
        letDeletionsComeDue();
        QCOMPARE(deletions(), 0);
        // Held, not paused: the rest of the folder is still followed.
        QVERIFY(!m_fx->engine->isPaused());

        restart();
        QCOMPARE(m_fx->engine->pauseState().heldDeletionCount, 21);
        QVERIFY(!QFileInfo::exists(lotFile(0)));
        QCOMPARE(deletions(), 0);

        if (confirm) {
            m_fx->engine->confirmHeldDeletions();
            QTRY_COMPARE_WITH_TIMEOUT(deletions(), 21, 20000);
            for (int i = 0; i < 21; ++i)
                QVERIFY(!m_tree->contains(QStringLiteral("f%1").arg(i)));
        } else {
            runTask(m_fx->engine->restoreHeldDeletions(), 60000);
            QVERIFY(m_fx->settle());
            for (int i = 0; i < 21; ++i)
                QCOMPARE(m_fx->read(QStringLiteral("Lot/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), contentOf(i));
            letDeletionsComeDue();
            QCOMPARE(deletions(), 0);
        }
        QCOMPARE(m_fx->engine->pauseState().heldDeletionCount, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
    }

    // A folder of more than twenty files replaced by a file of its name, the deletion held,
    // then "Restaurer les fichiers": the folder comes back whole, the user's file stays
    // beside it under another name and goes to the service as new, nothing is deleted
    // there, and neither the next pull nor a restart holds anything again.
    void restoringAFolderReplacedByAFileSettlesIt_data()
    {
        QTest::addColumn<bool>("whileClosed");
        QTest::newRow("while running") << false;
        QTest::newRow("while closed") << true;
    }
    void restoringAFolderReplacedByAFileSettlesIt()
    {
        QFETCH(bool, whileClosed);
        serveDrive(21);
        startWatching();
        const QString lot = m_fx->local(QStringLiteral("Lot"));
        if (whileClosed)
            runTask(m_fx->engine->stop());
        QVERIFY(QDir(lot).removeRecursively());
        QFile replacement(lot);
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        replacement.write("un fichier a la place du dossier");
        replacement.close();
        if (whileClosed)
            restart();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->engine->pauseState().heldDeletionCount, 22, 10000);
        letDeletionsComeDue();
        QCOMPARE(deletions(), 0);

        runTask(m_fx->engine->restoreHeldDeletions(), 60000);
        QVERIFY(m_fx->settle());
        letDeletionsComeDue();
        QCOMPARE(m_fx->engine->pauseState().heldDeletionCount, 0);
        QVERIFY(QFileInfo(lot).isDir());
        for (int i = 0; i < 21; ++i)
            QCOMPARE(m_fx->read(QStringLiteral("Lot/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), contentOf(i));
        const QStringList aside = QDir(m_fx->syncRoot()).entryList({ QStringLiteral("Lot (*") }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(m_fx->read(aside.front()), QByteArray("un fichier a la place du dossier"));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(aside.front()), 10000);
        QCOMPARE(deletions(), 0);
        // The service takes the file as new.
        m_tree->addFile(QStringLiteral("aside"), kSafetyRoot, aside.front(), "un fichier a la place du dossier");
        runTask(m_fx->engine->handleUploadCompletion(kSafetyDrive, kSafetyRoot, m_fx->local(aside.front()),
            QStringLiteral("aside")));

        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
        letDeletionsComeDue();
        restart();
        letDeletionsComeDue();
        QCOMPARE(m_fx->engine->pauseState().heldDeletionCount, 0);
        QCOMPARE(deletions(), 0);
        QVERIFY(QFileInfo(lot).isDir());
        QCOMPARE(m_fx->uploads.names().count(aside.front()), 1);
    }

    // Twenty go as before, at once; a folder that takes more than twenty with it is held;
    // copies the browser removed after deleting their items on the service are not.
    void deletionBatchThreshold_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("fromBrowser");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("held");
        QTest::newRow("20 files") << 20 << false << false << 20 << 0;
        QTest::newRow("folder of 19 files") << 19 << true << false << 20 << 0;
        QTest::newRow("folder of 20 files") << 20 << true << false << 0 << 21;
        QTest::newRow("30 files deleted in the browser") << 30 << false << true << 30 << 0;
    }
    void deletionBatchThreshold()
    {
        QFETCH(int, files);
        QFETCH(bool, wholeFolder);
        QFETCH(bool, fromBrowser);
        QFETCH(int, sent);
        QFETCH(int, held);
        serveDrive(files);
        startWatching();
        if (wholeFolder) {
            QVERIFY(QDir(m_fx->local(QStringLiteral("Lot"))).removeRecursively());
        } else {
            for (int i = 0; i < files; ++i) {
                QVERIFY(QFile::remove(lotFile(i)));
                if (fromBrowser)
                    m_fx->engine->localCopyDeletedForService(lotFile(i));
            }
        }
        if (sent > 0)
            QTRY_VERIFY_WITH_TIMEOUT(deletions() >= 1, 10000);
        letDeletionsComeDue();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        // A folder's files may go with it in one call or one by one: at least the folder.
        if (wholeFolder && sent > 0)
            QVERIFY(deletions() >= 1 && deletions() <= sent);
        else
            QCOMPARE(deletions(), sent);
        QCOMPARE(m_fx->engine->pauseState().heldDeletionCount, held);
        QVERIFY(!m_fx->engine->isPaused());
    }

    // The sync folder deleted and made again under the same path while a second engine
    // (another profile on the same folder) stands aside: the lock follows the folder, so
    // whichever engine takes the new folder first keeps it and the other stays off it,
    // writing and sending nothing there. Never both. The first engine sees the folder go
    // (its watcher: the folder trouble, then "look again"), or does not (no watcher: its
    // next pull finds another folder under the path).
    void lockFollowsFolderMadeAgain_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("firstLooksFirst");
        QTest::newRow("seen, first engine looks again first") << true << true;
        QTest::newRow("seen, second engine pulls first") << true << false;
        QTest::newRow("unseen, first engine pulls first") << false << true;
        QTest::newRow("unseen, second engine pulls first") << false << false;
    }
    void lockFollowsFolderMadeAgain()
    {
        QFETCH(bool, watched);
        QFETCH(bool, firstLooksFirst);
        serveDrive(2);
        if (watched)
            startWatching();
        else
            QVERIFY(m_fx->startAndPull(*m_tree));
        const QString root = m_fx->syncRoot();
        // What the first engine does once the folder is back. Unwatched, its next pull
        // finds another folder than the one it mirrored and pauses: the user's "look
        // again" takes it.
        const auto firstLooksAgain = [&] {
            if (!watched) {
                runTask(m_fx->engine->rescanAll(), 60000);
                if (m_fx->engine->pauseState().folderTrouble != SyncFolderTrouble::missing)
                    return false;
            }
            return runTask(m_fx->engine->lookForSyncFolderAgain(), 60000);
        };

        QTemporaryDir otherData;
        MirrorFixture second(otherData.path());
        second.paths.setUserProfileDir(m_dir->filePath(QStringLiteral("home")));
        QVERIFY(second.start());
        QCOMPARE(second.syncRoot(), root);
        FakeMirrorTree otherTree(second.service, QStringLiteral("d1"), QStringLiteral("root"));
        otherTree.addFile(QStringLiteral("b"), QStringLiteral("root"), QStringLiteral("b.txt"), "second");
        runTask(second.engine->start());
        bool refused = false;
        QObject::connect(second.engine.get(), &RealLocalSyncEngine::statusChanged, second.engine.get(),
            [&refused](LocalSyncStatus status) { refused = refused || status == LocalSyncStatus::error; });
        // The load's pull is refused before the folder goes (else it finds it missing).
        second.activeDrive.load(otherTree.driveId(), otherTree.rootId());
        QTRY_VERIFY_WITH_TIMEOUT(refused, 10000);
        QCOMPARE(second.engine->folderHeldElsewhere(), std::optional(root));

        QVERIFY(QDir(root).removeRecursively());
        if (watched) {
            QTRY_COMPARE_WITH_TIMEOUT(
                m_fx->engine->pauseState().folderTrouble, std::optional(SyncFolderTrouble::missing), 10000);
        }
        QVERIFY(QDir().mkpath(root));

        if (firstLooksFirst) {
            QVERIFY(firstLooksAgain());
            runTask(second.engine->rescanAll());
        } else {
            runTask(second.engine->rescanAll());
            QTRY_COMPARE_WITH_TIMEOUT(second.read(QStringLiteral("b.txt")), QByteArray("second"), 20000);
            QVERIFY(firstLooksAgain());
        }
        QVERIFY(m_fx->settle());
        RealLocalSyncEngine* keeper = firstLooksFirst ? m_fx->engine.get() : second.engine.get();
        RealLocalSyncEngine* aside = firstLooksFirst ? second.engine.get() : m_fx->engine.get();
        QCOMPARE(keeper->folderHeldElsewhere(), std::nullopt);
        QCOMPARE(aside->folderHeldElsewhere(), std::optional(root));
        // The new folder itself is locked: a third engine would stand aside too.
        QVERIFY(std::holds_alternative<SyncFolderLock::Held>(SyncFolderLock::acquire(root)));
        // Only the keeper's files are in the folder.
        QCOMPARE(QFileInfo::exists(m_fx->local(QStringLiteral("garde0.txt"))), firstLooksFirst);
        QCOMPARE(QFileInfo::exists(second.local(QStringLiteral("b.txt"))), !firstLooksFirst);
        QCOMPARE(deletions(), 0);
        const QList<RecordedRequest> secondRequests = second.service.requests();
        QVERIFY(std::none_of(secondRequests.cbegin(), secondRequests.cend(),
            [](const RecordedRequest& request) { return request.method == "DELETE"; }));

        // The one aside takes the folder over once the keeper lets it go.
        runTask(keeper->stop());
        runTask(aside->rescanAll());
        QCOMPARE(aside->folderHeldElsewhere(), std::nullopt);
        runTask(second.engine->stop());
    }

    // The sync folder deleted and made again under its path, empty or with a file of the
    // user, while the engine is stopped or while it runs, faster than the watcher tells:
    // the few files of the mirror missing from the new folder are no deletions. The
    // mirror pauses as for a folder gone and sends nothing; the user's answer takes the
    // new folder as the mirror's, fills it again and keeps it across a restart, and a
    // deletion there is the user's again.
    void folderMadeAgainDeletesNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<bool>("lookAgain");
        QTest::newRow("while stopped, empty, looked for again") << false << false << true;
        QTest::newRow("while stopped, with a file, downloaded again") << false << true << false;
        QTest::newRow("while running, empty, downloaded again") << true << false << false;
        QTest::newRow("while running, with a file, looked for again") << true << true << true;
    }
    void folderMadeAgainDeletesNothing()
    {
        QFETCH(bool, running);
        QFETCH(bool, userFile);
        QFETCH(bool, lookAgain);
        serveDrive(5);
        startWatching();
        const QString root = m_fx->syncRoot();
        QVERIFY(QFileInfo::exists(lotFile(4)));
        const auto makeAgain = [&] {
            QVERIFY(QDir(root).removeRecursively());
            QVERIFY(QDir().mkpath(root));
            if (userFile)
                m_fx->write(QStringLiteral("nouveau.txt"), "du nouveau");
        };

        if (running) {
            makeAgain();
        } else {
            runTask(m_fx->engine->stop());
            makeAgain();
            restart();
        }
        letDeletionsComeDue();
        QCOMPARE(deletions(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_fx->engine->pauseState().folderTrouble, std::optional(SyncFolderTrouble::missing), 10000);
        QVERIFY(m_fx->engine->isPaused());
        // Still paused after a restart: the folder is still not the one mirrored.
        restart();
        QVERIFY(m_fx->engine->isPaused());
        QCOMPARE(deletions(), 0);

        if (lookAgain)
            QVERIFY(runTask(m_fx->engine->lookForSyncFolderAgain(), 60000));
        else
            QVERIFY(runTask(m_fx->engine->downloadDriveAgain(), 60000));
        QVERIFY(!m_fx->engine->isPaused());
        QVERIFY(m_fx->settle());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m_fx->read(QStringLiteral("Lot/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), contentOf(i));
        QCOMPARE(m_fx->read(QStringLiteral("garde0.txt")), QByteArray("reste"));
        if (userFile)
            QCOMPARE(m_fx->read(QStringLiteral("nouveau.txt")), QByteArray("du nouveau"));
        QCOMPARE(deletions(), 0);

        // The new folder is the mirror's now, after a restart too.
        restart();
        QVERIFY(!m_fx->engine->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        QVERIFY(QFile::remove(lotFile(2)));
        QTRY_COMPARE_WITH_TIMEOUT(deletions(), 1, 10000);
        QVERIFY(!m_tree->contains(QStringLiteral("f2")));
        QVERIFY(!m_fx->engine->isPaused());
    }

    // The sync folder deleted and made again while nothing of the mirror is in it: no
    // pause, and the next pull, finding another folder under the path, sets the watches
    // that died with the old folder on the new one. A file made there afterwards is
    // reported by the watcher, with no further pull to walk to it.
    void folderMadeAgainIsWatched_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("pulled");
        QTest::newRow("file at the top") << "nouveau.txt" << true;
        QTest::newRow("file in a new folder") << "Nouveau/dedans.txt" << true;
        // Seen by the watcher alone: the folder's name leaving and coming back.
        QTest::newRow("no pull, file in a new folder") << "Nouveau/dedans.txt" << false;
    }
    void folderMadeAgainIsWatched()
    {
        QFETCH(QString, made);
        QFETCH(bool, pulled);
        startWatching();
        int pulls = 0;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, m_fx->engine.get(),
            [&pulls](LocalSyncStatus status) { pulls += status == LocalSyncStatus::downloading ? 1 : 0; });
        const QString root = m_fx->syncRoot();
        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(QDir().mkpath(root));
        if (pulled) {
            runTask(m_fx->engine->rescanAll(), 60000);
            QVERIFY(m_fx->settle());
        }
        // Taken and released at once: the engine, on this thread, never meets it.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::holds_alternative<SyncFolderLock::Held>(SyncFolderLock::acquire(root)), 10000);
        QVERIFY(!m_fx->engine->isPaused());
        pulls = 0;
        QCOMPARE(m_fx->engine->pauseState().folderTrouble, std::nullopt);

        m_fx->write(made, "du nouveau");
        const QString name = made.section(QLatin1Char('/'), -1);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(name), 10000);
        QCOMPARE(m_fx->uploads.uploads.front().localPath, m_fx->local(made));
        QCOMPARE(pulls, 0);
        QVERIFY(!m_fx->engine->isPaused());
        QCOMPARE(deletions(), 0);
    }

    // The folder mirrored stays the same across a restart, whether the mapping file names
    // it or comes from a version that did not keep it: nothing pauses, and a file the
    // user deletes there goes to the service. A file without the folder's identity gets
    // it at the first pull, and from then on a folder made again is caught.
    void sameFolderKeepsSendingDeletions_data()
    {
        QTest::addColumn<bool>("identityKept");
        QTest::newRow("identity kept") << true;
        QTest::newRow("profile from before") << false;
    }
    void sameFolderKeepsSendingDeletions()
    {
        QFETCH(bool, identityKept);
        serveDrive(5);
        startWatching();
        runTask(m_fx->engine->stop());
        // Gone as at the end of the process: what the mapping store holds is written.
        m_fx->makeEngine();
        const QString mappingFile = QDir(m_fx->paths.applicationSupportDir())
                                        .filePath(MappingStore::filePrefix + kSafetyDrive + MappingStore::fileSuffix);
        const auto fileNamesFolder = [&] {
            QFile file(mappingFile);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"syncFolder\"");
        };
        QVERIFY(fileNamesFolder());
        if (!identityKept) {
            QFile file(mappingFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            document.remove(QStringLiteral("syncFolder"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(document).toJson());
            file.close();
            QVERIFY(!fileNamesFolder());
        }

        restart();
        QVERIFY(!m_fx->engine->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        QVERIFY(QFile::remove(lotFile(0)));
        QVERIFY(QFile::remove(lotFile(1)));
        QTRY_COMPARE_WITH_TIMEOUT(deletions(), 2, 10000);
        QVERIFY(!m_fx->engine->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(fileNamesFolder(), 10000);

        runTask(m_fx->engine->stop());
        QVERIFY(QDir(m_fx->syncRoot()).removeRecursively());
        QVERIFY(QDir().mkpath(m_fx->syncRoot()));
        restart();
        QCOMPARE(m_fx->engine->pauseState().folderTrouble, std::optional(SyncFolderTrouble::missing));
        letDeletionsComeDue();
        QCOMPARE(deletions(), 2);
    }

    // The mappings of the last moments (a pull's, an upload's) are on disk as soon as the
    // mirror stops or is held still, with the engine still alive: a process killed right
    // after a sign-out, a drive switch or a pause does not take mapped files for new ones
    // at its next start. The save delay is far longer than the test, so only the stop
    // itself can have written them, whole (no temporary file left beside).
    void mappingsOnDiskOnceStopped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop") << "stop";
        QTest::newRow("maintenance hold") << "hold";
        QTest::newRow("user's pause") << "pause";
        QTest::newRow("drive unloaded") << "unload";
    }
    void mappingsOnDiskOnceStopped()
    {
        QFETCH(QString, how);
        m_fx->mappingSaveDelay = std::chrono::hours(1);
        m_fx->makeEngine();
        serveDrive(5);
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_fx->write(QStringLiteral("nouveau.txt"), "du nouveau");
        runTask(m_fx->engine->handleUploadCompletion(
            kSafetyDrive, kSafetyRoot, m_fx->local(QStringLiteral("nouveau.txt")), QStringLiteral("n1")));
        const QString file = m_fx->mappingFile(kSafetyDrive);
        QVERIFY(!QFileInfo::exists(file));

        if (how == QLatin1String("stop"))
            runTask(m_fx->engine->stop());
        else if (how == QLatin1String("hold"))
            runTask(m_fx->engine->pause());
        else if (how == QLatin1String("pause"))
            m_fx->engine->setUserPaused(true);
        else
            m_fx->activeDrive.set(ActiveDriveInitial {});

        MappingStore store(m_fx->paths.applicationSupportDir(), kSafetyDrive);
        const PathItemMap saved = store.load();
        QCOMPARE(saved.size(), 10);
        QCOMPARE(saved.itemAt(m_fx->local(QStringLiteral("nouveau.txt"))), std::optional(QStringLiteral("n1")));
        QCOMPARE(saved.itemAt(lotFile(4)), std::optional(QStringLiteral("f4")));
        QCOMPARE(saved.itemAt(m_fx->local(QStringLiteral("garde2.txt"))), std::optional(QStringLiteral("k2")));
        QCOMPARE(store.folderIdentity(), SyncFolderIdentity::of(m_fx->syncRoot()));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".tmp")));
        // Nothing still under way writes an emptied mapping over it afterwards.
        QTest::qWait(200);
        QCOMPARE(MappingStore(m_fx->paths.applicationSupportDir(), kSafetyDrive).load().size(), 10);
    }

    // A stop in the middle of a pull (a sign-out while a download hangs): the journal rows
    // of the files the pull already wrote are in the database once the stop returns, not
    // held back behind the download the stop abandoned.
    void journalWrittenAtStop()
    {
        m_tree->addFile(QStringLiteral("a"), kSafetyRoot, QStringLiteral("a.txt"), "alpha");
        m_tree->addFile(QStringLiteral("slow"), kSafetyRoot, QStringLiteral("slow.bin"), QByteArray(5000, 's'));
        FakeMirrorTree& tree = *m_tree;
        m_fx->service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                const FakeResponse whole = FakeResponse::raw(200, tree.node(id).content, "application/octet-stream");
                return id == QLatin1String("slow") ? whole.holdAfter(10) : whole;
            });
        runTask(m_fx->engine->start());
        m_fx->activeDrive.load(m_tree->driveId(), m_tree->rootId());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->service.heldCount() == 1, 10000);
        // Written, and its row queued behind the pull's hold.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(m_fx->local(QStringLiteral("a.txt"))) && !m_fx->engine->journalQueue().isIdle(), 10000);
        QVERIFY(m_fx->engine->pullUnderWay());

        runTask(m_fx->engine->stop());
        // Read on the database's own queue, behind the writes the stop let go.
        const std::optional<LocalMirrorRow> row
            = runTask(m_fx->journal->byPath(kSafetyDrive, m_fx->local(QStringLiteral("a.txt"))));
        QVERIFY(row);
        QCOMPARE(row->itemId, QStringLiteral("a"));
        QVERIFY(row->baselineVerified);
        m_fx->service.releaseHeld();
    }

    // The mapping file names the sync folder on another device number than the folder
    // now has (a reboot or a remount renumbers it): the same inode, generation and birth
    // time are the same folder, taken silently, its new number kept, and the user's
    // deletions go on reaching the service. Without a generation or birth time to tell
    // folders apart, or with another birth time under a reused inode number (deleted and
    // made again), the mirror pauses and sends nothing.
    void deviceNumberChanged_data()
    {
        QTest::addColumn<bool>("renumbered");
        QTest::addColumn<bool>("toldApart");
        QTest::addColumn<bool>("reborn");
        QTest::addColumn<bool>("paused");
        QTest::newRow("renumbered") << true << true << false << false;
        QTest::newRow("renumbered, nothing tells folders apart") << true << false << false << true;
        QTest::newRow("inode number reused") << false << true << true << true;
        QTest::newRow("renumbered and inode number reused") << true << true << true << true;
    }
    void deviceNumberChanged()
    {
        QFETCH(bool, renumbered);
        QFETCH(bool, toldApart);
        QFETCH(bool, reborn);
        QFETCH(bool, paused);
        serveDrive(5);
        startWatching();
        runTask(m_fx->engine->stop());
        const std::optional<SyncFolderIdentity> real = SyncFolderIdentity::of(m_fx->syncRoot());
        QVERIFY(real);
        if (real->birth == 0 && real->generation == 0)
            QSKIP("this file system gives neither a birth time nor an inode generation");
        SyncFolderIdentity recorded = *real;
        if (renumbered)
            recorded.device += 1;
        if (!toldApart)
            recorded.generation = recorded.birth = 0;
        if (reborn)
            (recorded.birth != 0 ? recorded.birth : recorded.generation) += 1;
        const QString file = m_fx->mappingFile(kSafetyDrive);
        {
            QFile mapping(file);
            QVERIFY(mapping.open(QIODevice::ReadOnly));
            nlohmann::ordered_json document = nlohmann::ordered_json::parse(mapping.readAll().toStdString());
            mapping.close();
            QVERIFY(document.contains("syncFolder"));
            document["syncFolder"] = { { "device", recorded.device }, { "inode", recorded.inode },
                { "generation", recorded.generation }, { "birth", recorded.birth } };
            QVERIFY(mapping.open(QIODevice::WriteOnly | QIODevice::Truncate));
            mapping.write(QByteArray::fromStdString(document.dump()));
        }

        restart();
        QCOMPARE(m_fx->engine->isPaused(), paused);
        QCOMPARE(m_fx->engine->pauseState().folderTrouble,
            paused ? std::optional(SyncFolderTrouble::missing) : std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        QVERIFY(QFile::remove(lotFile(0)));
        if (paused) {
            letDeletionsComeDue();
            QCOMPARE(deletions(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(deletions(), 1, 10000);
        runTask(m_fx->engine->stop());
        MappingStore store(m_fx->paths.applicationSupportDir(), kSafetyDrive);
        QVERIFY(!store.load().isEmpty());
        QCOMPARE(store.folderIdentity(), real);
    }

    // The sync folder's own removal, while its lock keeps a descriptor of it open (so the
    // folder itself reports nothing until that descriptor is closed), is noticed at once,
    // mapped files or not: the mirror pauses on the missing folder with no pull to find it.
    void folderRemovalNoticedAtOnce_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("nothing mapped") << 0;
        QTest::newRow("files mapped") << 2;
    }
    void folderRemovalNoticedAtOnce()
    {
        QFETCH(int, files);
        if (files > 0)
            serveDrive(files);
        startWatching();
        int pulls = 0;
        connect(m_fx->engine.get(), &RealLocalSyncEngine::statusChanged, m_fx->engine.get(),
            [&pulls](LocalSyncStatus status) { pulls += status == LocalSyncStatus::downloading ? 1 : 0; });
        QVERIFY(QDir(m_fx->syncRoot()).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(
            m_fx->engine->pauseState().folderTrouble, std::optional(SyncFolderTrouble::missing), 10000);
        QCOMPARE(pulls, 0);
        letDeletionsComeDue();
        QCOMPARE(deletions(), 0);
    }

    // A file edited here while another client deleted its folder on the service: the
    // edit, sent as a new file once the item was found gone, fails with its folder. The
    // file was never in step with the service and outlives the folder's removal here,
    // then goes to the service again, in a folder made anew under its old name.
    void unsentEditOutlivesItsFolderDeletedOnService()
    {
        VanishingCache cache(*m_fx->cache);
        m_fx->engineCache = &cache;
        m_fx->makeEngine();
        m_tree->addFolder(QStringLiteral("dos"), kSafetyRoot, QStringLiteral("Dossier"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("dos"), QStringLiteral("a.txt"), "ligne 1\n");
        QVERIFY(m_fx->startAndPull(*m_tree));
        const QString path = m_fx->local(QStringLiteral("Dossier/a.txt"));
        QCOMPARE(m_fx->read(QStringLiteral("Dossier/a.txt")), QByteArray("ligne 1\n"));
        // The pull's own write is no longer taken for the mirror's.
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);

        const QByteArray edited = "ligne 1\nligne 2 de l'utilisateur\n";
        m_fx->write(QStringLiteral("Dossier/a.txt"), edited);
        m_tree->remove(QStringLiteral("a"));
        m_tree->remove(QStringLiteral("dos"));
        // Read once for the decision that the edit goes, gone at the next read, which
        // sends it; the pull's listing waits until the upload has failed.
        cache.vanishAt(QStringLiteral("a"), 2);
        m_tree->listingDelayMs.insert(kSafetyRoot, 800);
        QCoro::Task<> pulling = m_fx->engine->rescanAll();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->uploads.uploads.size(), qsizetype(1), 10000);
        QCOMPARE(m_fx->uploads.uploads.front().localPath, path);
        QCOMPARE(m_fx->uploads.uploads.front().parentId, QStringLiteral("dos"));
        runTask(m_fx->engine->handleUploadCompletion(kSafetyDrive, QStringLiteral("dos"), path, std::nullopt));
        runTask(std::move(pulling));
        QVERIFY(m_fx->settle());

        QCOMPARE(m_fx->read(QStringLiteral("Dossier/a.txt")), edited);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->uploads.uploads.size(), qsizetype(2), 10000);
        QCOMPARE(m_fx->uploads.uploads.back().localPath, path);
        QVERIFY(m_tree->contains(m_fx->uploads.uploads.back().parentId));
        QCOMPARE(m_tree->node(m_fx->uploads.uploads.back().parentId).name, QStringLiteral("Dossier"));
        QCOMPARE(deletions(), 0);
    }

    // The same edit, its item still on the service but the service not answering when
    // the edit goes: left for the next look, never recorded as in step meanwhile, the
    // next look sends it as an edit of the item (taken as the service's version, it
    // would never go, and the next version from elsewhere would be written over it).
    void editLeftForLaterWhenServiceDoesNotAnswer()
    {
        VanishingCache cache(*m_fx->cache);
        m_fx->engineCache = &cache;
        m_fx->makeEngine();
        m_tree->addFolder(QStringLiteral("dos"), kSafetyRoot, QStringLiteral("Dossier"));
        m_tree->addFile(QStringLiteral("a"), QStringLiteral("dos"), QStringLiteral("a.txt"), "ligne 1\n");
        bool answering = false;
        FakeMirrorTree& tree = *m_tree;
        m_fx->service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"),
            [&tree, &answering](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                if (!answering)
                    return FakeResponse::error(503, QStringLiteral("indisponible"));
                return tree.contains(id) ? FakeResponse::data(tree.itemJson(tree.node(id)))
                                         : FakeResponse::error(404, QStringLiteral("introuvable"));
            });
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        m_fx->write(QStringLiteral("Dossier/a.txt"), "ligne 1\nligne 2 de l'utilisateur\n");

        cache.vanishAt(QStringLiteral("a"), 2);
        runTask(m_fx->engine->rescanAll());
        QVERIFY(m_fx->settle());
        QVERIFY(!runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("a"))));

        answering = true;
        runTask(m_fx->engine->rescanAll());
        QVERIFY(m_fx->settle());
        QVERIFY(runTask(m_fx->cache->hasUnsyncedLocalEdits(QStringLiteral("a"))));
        QVERIFY(m_fx->uploads.uploads.isEmpty());
        QCOMPARE(m_fx->read(QStringLiteral("Dossier/a.txt")), QByteArray("ligne 1\nligne 2 de l'utilisateur\n"));
    }

    // The user's pause is the engine's: a stop and a start (sign-out, sign-in) keep it,
    // and so does a maintenance hold that ends (a purge, an unlinking).
    void userPauseOutlivesRestartsAndMaintenance()
    {
        serveDrive(2);
        QVERIFY(m_fx->startAndPull(*m_tree));
        m_fx->engine->setUserPaused(true);
        QVERIFY(m_fx->engine->isPaused());

        runTask(m_fx->engine->stop());
        runTask(m_fx->engine->start());
        QVERIFY(m_fx->engine->isPaused());
        QVERIFY(m_fx->engine->pauseState().userPaused);

        runTask(m_fx->engine->pause());
        runTask(m_fx->engine->resume());
        QVERIFY(m_fx->engine->isPaused());

        m_fx->engine->setUserPaused(false);
        QVERIFY(!m_fx->engine->isPaused());
        // A maintenance hold still holds on its own, until its resume.
        runTask(m_fx->engine->pause());
        QVERIFY(m_fx->engine->isPaused());
        runTask(m_fx->engine->resume());
        QVERIFY(!m_fx->engine->isPaused());
    }
};

KORVANE_TEST(MirrorSafetyTest)

#include "mirror_safety_test.moc"
