/*
 * Runs the sync cycle end to end against a loopback service: local edits are captured, journalled
 * changes are pushed, remote changes are pulled, and a status object on top turns the outcome into
 * what the user sees. The outbox, pull, database and change stream are the real ones, while the
 * capture step, the network state and, in all tests but one, the mirror are scripted. A test sets
 * fields on those scripted parts, starts a cycle through the coordinator or the status object,
 * then reads the result back from the service's tree, the outbox rows, the request log and the
 * published state. The manual clock moves when a test advances it, so back-off delays and
 * timestamps can be compared exactly.
 */
#include "core/common/fire_and_forget.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/engine_sync_mirror.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/sync_coordinator.h"
#include "features/sync/application/sync_mirror.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/connectivity_monitor.h"
#include "features/sync/data/sse_sync_client.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "platform_adapter/path_rules.h"
#include "server_sync/server_sync_fixture.h"
#include "support/fake_drive_tree.h"
#include "support/gate.h"
#include "support/test_registry.h"
#include "sync/fake_mirror_tree.h"
#include "sync/mirror_fixture.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The mirror as the cycle sees it: rescans counted, mappings and counts set by the test.
class RecordingSyncMirror final : public SyncMirror {
public:
    QCoro::Task<> rescanAll() override
    {
        // Counted before the failure check, so a rescan that throws is counted too.
        ++rescans;
        if (failRescan)
            throw std::runtime_error("dossier illisible");
        // Makes this function a coroutine: the exception above is then kept in the returned task
        // and surfaces where the task is awaited, not at the call.
        co_return;
    }
    std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const override
    {
        // An item without an entry in paths has no local copy; the deletion test relies on this
        // for its "unknown" id.
        if (!paths.contains(itemId))
            return std::nullopt;
        return LocalFileMapping { paths.value(itemId) };
    }
    QHash<QString, QString> refusedDeletions() const override { return refused; }
    QHash<QString, QString> refusedUploads() const override { return refusedFiles; }
    QHash<QString, UnmaterializableReason> unmaterializableItems() const override { return unmaterializable; }
    QHash<QString, UnmaterializableReason> unmaterializablePaths() const override { return skippedPaths; }
    bool mayRemoveLocal(const QString& path) const override
    {
        // Asks the real guard with syncRoot rather than a scripted answer, so a test that expects
        // local deletions must set syncRoot first.
        return MirrorPathGuard(PathRules::native(), syncRoot).allowsRemoval(path);
    }
    std::optional<qint64> diskSpaceNeeded() const override { return diskNeeded; }
    int pendingDownloads() const override { return pending; }
    int newFilesWaiting() const override { return newFiles; }
    bool pullUnderWay() const override { return pulling; }
    std::optional<QString> folderHeldElsewhere() const override { return heldElsewhere; }

    int rescans = 0;
    // pending, newFiles and pulling stand for work the mirror still has to do; with one of them
    // set, a "synced" report must not bring the status back to idle.
    int pending = 0;
    int newFiles = 0;
    bool pulling = false;
    std::optional<QString> heldElsewhere;
    std::optional<qint64> diskNeeded;
    bool failRescan = false;
    QString syncRoot;
    QHash<QString, QString> paths;
    // Keyed by item id, whereas refusedFiles below is keyed by local path, since a new file that
    // was refused has no item to name.
    QHash<QString, QString> refused;
    QHash<QString, QString> refusedFiles;
    // Problems tied to an item id; those known by a path alone go in skippedPaths. The status adds
    // up its counters from both.
    QHash<QString, UnmaterializableReason> unmaterializable;
    QHash<QString, UnmaterializableReason> skippedPaths;
};

class ScriptedConnectivity final : public ConnectivityMonitor {
public:
    // Emits whatever it is given, repeats included, so tests can check that a second "offline" or
    // an "online" while already online starts nothing.
    void report(bool online) { Q_EMIT connectivityChanged(online); }
};

// The capture step of each cycle: counted, held at a gate when one is set, failing
// when asked to.
struct CaptureScript {
    int calls = 0;
    // Not owned: the gate must stay alive until the held capture has resumed. Null lets the
    // capture through without waiting.
    Gate* gate = nullptr;
    bool fail = false;
};

// Takes a pointer because the coroutine can stay suspended while the test edits the script; the
// script must outlive it. The gate is read once on entry, so clearing it frees later calls but not
// the one already held, which still needs the gate to open. The fail flag is read after the wait.
QCoro::Task<> scriptedCapture(CaptureScript* script)
{
    ++script->calls;
    if (script->gate)
        co_await qCoro(script->gate, &Gate::opened);
    if (script->fail)
        throw std::runtime_error("capture impossible");
}

// The cycle on real parts: the journal and the files tree of drive d1 on the loopback
// service, a real database, the real outbox, pull and change stream.
struct CycleFixture : ServerSyncFixture {
    // The members below are declared in order of dependency. C++ destroys them last to first, so
    // the status and the coordinator go before the push, cache, mirror and capture script they
    // refer to.
    FakeDriveTree tree { kDrive };
    RecordingSyncMirror mirror;
    ScriptedConnectivity connectivity;
    DeletionBroadcaster deletions;
    CaptureScript capture;
    std::unique_ptr<FilesRemoteDatasource> files;
    std::unique_ptr<FilesRepositoryImpl> repository;
    std::unique_ptr<LocalDriveRepositoryImpl> cache;
    std::unique_ptr<OutboxPushService> push;
    std::unique_ptr<SyncCoordinator> coordinator;
    std::unique_ptr<SseSyncClient> changes;
    std::unique_ptr<SyncStatusCubit> status;
    // The mirror the cycle works with, when not the recording one.
    SyncMirror* mirrorInUse = nullptr;

    // Wires the parts together but runs no cycle and follows no drive; a test does that through
    // the coordinator or the status. Set mirrorInUse before the call, because the choice of mirror
    // is bound here and a later change has no effect.
    bool startCycle()
    {
        // Leaves before the pointers held by the base fixture are dereferenced below.
        if (!start())
            return false;
        tree.serve(service);
        tree.serveOperations(service);
        tree.serveOutboxOperations(service);
        // The drive is a route parameter, so this one registration also answers the stream of
        // drive d2 when a test switches drives.
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/sync/stream"), FakeResponse::eventStream());
        files = std::make_unique<FilesRemoteDatasource>(*client, clock);
        repository = std::make_unique<FilesRepositoryImpl>(*files, clock);
        cache = std::make_unique<LocalDriveRepositoryImpl>(*database, *repository, clock);
        push = std::make_unique<OutboxPushService>(*outboxStore, *repository, clock);
        // The lambda keeps a pointer, not a copy, so a gate or failure set after startCycle
        // applies from the next capture on.
        CaptureScript* script = &capture;
        coordinator = std::make_unique<SyncCoordinator>(SyncCoordinator::Dependencies {
            .outbox = *push,
            .delta = *sync,
            .deletions = deletions,
            .mirror = mirrorInUse ? *mirrorInUse : mirror,
            .cache = *cache,
            .captureEdits = [script] { return scriptedCapture(script); },
        });
        changes = std::make_unique<SseSyncClient>(*client, clock);
        // Gets the same mirror as the coordinator; with two different ones, the status would count
        // problems of a mirror the cycle does not rescan.
        status = std::make_unique<SyncStatusCubit>(SyncStatusCubit::Dependencies {
            .coordinator = *coordinator,
            .mirror = mirrorInUse ? *mirrorInUse : mirror,
            .changes = *changes,
            .clock = clock,
            .connectivity = &connectivity,
        });
        return true;
    }
    ~CycleFixture()
    {
        // Subscriptions go before the client they use.
        status.reset();
    }

    // Adds both routes because a drive's first pull reads the snapshot and later ones read the
    // delta.
    qsizetype pulls() const
    {
        return service.requestsTo("GET", journal.deltaPath()).size()
            + service.requestsTo("GET", journal.snapshotPath()).size();
    }
    // Runs the given number of cycles, each after a wait that lets any failed entry be
    // tried again in it.
    void cycleThroughBackoffs(int rounds)
    {
        // Starts at 1 because a cycle is expected to have made the first attempt already. After
        // start() has tried once, four rounds bring the total to five attempts. The status must be
        // following a drive, otherwise syncOnce does nothing.
        for (int round = 1; round <= rounds; ++round) {
            clock.advanceSecs(OutboxPushService::backoffFor(round, QString()).count());
            runTask(status->syncOnce());
        }
    }
    // Writes the row straight into the local journal, as a rename waiting to be pushed, without
    // calling the service. The returned sequence number lets a test check later that the row at
    // the front of the outbox is still this one.
    qint64 enqueueRename(const QString& itemId, const QString& newName)
    {
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QUuid::createUuid().toString(),
            .driveId = kDrive,
            .opType = QStringLiteral("rename"),
            .createdAt = clock.nowUtc() });
        entry.itemId = itemId;
        // For b.txt this gives {"newName":"b.txt"}. The name goes in verbatim, so it has to be
        // text that needs no JSON escaping.
        entry.payload = QStringLiteral(R"({"newName":"%1"})").arg(newName);
        return runTask(database->appendJournal(std::move(entry)));
    }
};

} // namespace

// Each private slot is one test run by QtTest, and a slot ending in _data supplies the rows for
// the slot of the same name. Each test builds its own CycleFixture, so no state passes from one to
// the next.
class SyncCoordinatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Capture, push, pull; a rescan only after a pull that processed changes, never for a
    // push alone.
    void cycleRunsItsStepsInOrder()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        const QString file = f.tree.addFile(f.tree.rootId(), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 3);
        f.enqueueRename(file, QStringLiteral("b.txt"));
        f.journal.put(QStringLiteral("x1"), { { "name", "x.txt" }, { "itemType", "FILE" }, { "parentId", "root" } });

        // Calls the coordinator directly, leaving the status object idle: no change stream is
        // opened, so the request log holds just what the cycle sent.
        const DeltaSyncResult first = runTask(f.coordinator->runCycle(CycleFixture::kDrive));
        QCOMPARE(f.capture.calls, 1);
        QCOMPARE(f.tree.item(file).value("name").toString(), QStringLiteral("b.txt"));
        // The cursor at the journal's head shows that the pull left nothing behind, even though
        // applied is 0 for a snapshot.
        QCOMPARE(first.cursor, f.journal.head());
        // The push went out before the pull.
        const QList<RecordedRequest> log = f.service.requests();
        QVERIFY(log.first().method == "PATCH");
        // A snapshot counts no changes, and the rename pushed asks for no rescan.
        QCOMPARE(first.applied, 0);
        QCOMPARE(f.mirror.rescans, 0);

        const QString other = f.tree.addFile(f.tree.rootId(), QStringLiteral("c.txt"), QStringLiteral("text/plain"), 3);
        f.enqueueRename(other, QStringLiteral("d.txt"));
        // This cycle has a rename to push but no new journal entry to pull, which separates
        // "something was pushed" from "something was applied" as the reason for a rescan.
        const DeltaSyncResult quiet = runTask(f.coordinator->runCycle(CycleFixture::kDrive));
        QCOMPARE(f.tree.item(other).value("name").toString(), QStringLiteral("d.txt"));
        QCOMPARE(quiet.applied, 0);
        QCOMPARE(f.mirror.rescans, 0);

        f.journal.put(QStringLiteral("x2"), { { "name", "y.txt" }, { "itemType", "FILE" }, { "parentId", "root" } });
        const DeltaSyncResult second = runTask(f.coordinator->runCycle(CycleFixture::kDrive));
        QCOMPARE(second.applied, 1);
        // Waits instead of comparing at once, so the test does not demand that the rescan has
        // begun when runCycle returns.
        QTRY_COMPARE(f.mirror.rescans, 1);
        // A further cycle with nothing new must leave the count at 1: a rescan belongs to the pull
        // that brought changes and is not repeated.
        runTask(f.coordinator->runCycle(CycleFixture::kDrive));
        QCOMPARE(f.mirror.rescans, 1);
    }

    void failedCaptureSkipsThePushButNotThePull()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        const QString file = f.tree.addFile(f.tree.rootId(), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 3);
        const qint64 seq = f.enqueueRename(file, QStringLiteral("b.txt"));
        f.capture.fail = true;
        runTask(f.coordinator->runCycle(CycleFixture::kDrive));
        // The capture threw, yet requests for changes went out. The checks below show the other
        // half: the row is still pending and the name on the service is unchanged, so the push was
        // not tried.
        QVERIFY(f.pulls() > 0);
        QCOMPARE(f.outbox().front().seq, seq);
        QCOMPARE(f.outbox().front().state, QStringLiteral("pending"));
        QCOMPARE(f.tree.item(file).value("name").toString(), QStringLiteral("a.txt"));
    }

    void pullErrorEndsTheCycle()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        // Fails the snapshot route rather than the delta route because this is the drive's first
        // pull, made without a cursor.
        f.service.on("GET", f.journal.snapshotPath(), FakeResponse::error(503, "indisponible"));
        // The coordinator passes the failure on to its caller; turning it into a state the user
        // can read is the status object's work, checked in statusFollowsCycles.
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(f.coordinator->runCycle(CycleFixture::kDrive)));
    }

    // Trashing in the application deletes the local copy; a folder stays, a copy with
    // edits not yet pushed stays, a restore rescans.
    void deletionsReachTheSyncFolder()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        const QDir folder(f.dir.filePath(QStringLiteral("Korvane")));
        QVERIFY(folder.mkpath(QStringLiteral("Dossier")));
        // QVERIFY returns from the lambda alone, so a file that cannot be opened is recorded as a
        // failure while the test goes on.
        const auto write = [&folder](const QString& name) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contenu");
        };
        write(QStringLiteral("propre.txt"));
        write(QStringLiteral("modifie.txt"));
        // A mapped folder replaced by a link to one elsewhere: its file is not ours.
        QTemporaryDir outside;
        QFile outsideFile(QDir(outside.path()).filePath(QStringLiteral("dehors.txt")));
        QVERIFY(outsideFile.open(QIODevice::WriteOnly) && outsideFile.write("a garder") == 8);
        // Closing flushes the text to disk and lets the same object be reopened for reading at the
        // end of the test.
        outsideFile.close();
        QVERIFY(QFile::link(outside.path(), folder.filePath(QStringLiteral("Lien"))));
        f.mirror.syncRoot = folder.path();
        // By its text this path lies in the sync folder, but it leads through the link to a file
        // outside. The guard must refuse its removal.
        f.mirror.paths.insert(QStringLiteral("linked"), folder.filePath(QStringLiteral("Lien/dehors.txt")));
        f.addItem(QStringLiteral("linked"), QStringLiteral("dehors.txt"));
        f.mirror.paths.insert(QStringLiteral("clean"), folder.filePath(QStringLiteral("propre.txt")));
        f.mirror.paths.insert(QStringLiteral("edited"), folder.filePath(QStringLiteral("modifie.txt")));
        f.mirror.paths.insert(QStringLiteral("dir"), folder.filePath(QStringLiteral("Dossier")));
        f.addItem(QStringLiteral("clean"), QStringLiteral("propre.txt"));
        // The last argument marks the cached copy as having edits not yet pushed, so trashing the
        // item must record a conflict instead of deleting the file.
        f.addItem(QStringLiteral("edited"), QStringLiteral("modifie.txt"), QStringLiteral("root"), true);
        QSignalSpy deleted(f.coordinator.get(), &SyncCoordinator::localCopyDeleted);

        // Of five ids, one deletion is expected: "clean". "linked" is stopped by the guard,
        // "edited" becomes a conflict, "dir" is a folder and "unknown" has no mapping. The event
        // names another drive than the fixture's, and the clean copy must still go, so the items
        // are found by id.
        f.deletions.emitEvent({ QStringLiteral("other-drive"),
            { QStringLiteral("clean"), QStringLiteral("linked"), QStringLiteral("edited"), QStringLiteral("dir"),
                QStringLiteral("unknown") },
            DeletionOperation::Trashed });
        QTRY_COMPARE(deleted.size(), 1);
        QTRY_VERIFY(!QFile::exists(folder.filePath(QStringLiteral("propre.txt"))));
        // Waiting for the conflict also shows that the edited item has been dealt with before the
        // test checks that its file is still there.
        QTRY_COMPARE(f.conflicts().size(), size_t(1));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("modifie.txt"))));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Dossier"))).isDir());
        QVERIFY(outsideFile.open(QIODevice::ReadOnly));
        QCOMPARE(outsideFile.readAll(), QByteArray("a garder"));

        f.deletions.emitEvent({ CycleFixture::kDrive, { QStringLiteral("clean") }, DeletionOperation::Restored });
        QTRY_COMPARE(f.mirror.rescans, 1);
    }

    void statusFollowsCycles()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        // The counts checked below follow from these entries: "a" and "b" give 2 illegal names,
        // while "c", "e" and "root#1" give 1 each for case collision, long name and unreadable.
        // The symbolic link is counted from skippedPaths.
        f.mirror.unmaterializable = { { "a", UnmaterializableReason::illegalName },
            { "b", UnmaterializableReason::illegalName }, { "c", UnmaterializableReason::caseCollision },
            { "e", UnmaterializableReason::nameTooLong }, { "root#1", UnmaterializableReason::unreadable } };
        f.mirror.skippedPaths = { { "/sync/lien", UnmaterializableReason::symbolicLink } };
        f.mirror.refused = { { "d", "d.txt" } };
        QList<SyncMode> modes;
        // Connected before start(), so the change to syncing is recorded too.
        connect(
            f.status.get(), &StateHolderBase::stateChanged, this, [&modes, &f] { modes << f.status->state().mode; });
        runTask(f.status->start(CycleFixture::kDrive));
        // Exactly two changes are expected, so the counters and the time of the last success must
        // arrive together with idle and not in a publication of their own.
        QCOMPARE(modes, (QList<SyncMode> { SyncMode::syncing, SyncMode::idle }));
        SyncStatusState ok = f.status->state();
        QCOMPARE(ok.lastSyncAt, std::optional(f.clock.nowUtc()));
        QCOMPARE(ok.cursor, std::optional(f.journal.head()));
        QCOMPARE(ok.illegalNameCount, 2);
        QCOMPARE(ok.caseCollisionCount, 1);
        QCOMPARE(ok.nameTooLongCount, 1);
        QCOMPARE(ok.unreadableCount, 1);
        QCOMPARE(ok.symbolicLinkCount, 1);
        QCOMPARE(ok.refusedDeletionCount, 1);

        // A failure keeps what the last success counted.
        f.service.on("GET", f.journal.deltaPath(), FakeResponse::error(503, "indisponible"));
        // Moves the clock so that a failed cycle that wrongly refreshed lastSyncAt would show a
        // time 60 seconds later than the one kept in ok.
        f.clock.advanceSecs(60);
        runTask(f.status->syncOnce());
        SyncStatusState failed = f.status->state();
        QCOMPARE(failed.mode, SyncMode::error);
        // The state carries the kind of failure, not the text "indisponible" sent by the service.
        QCOMPARE(failed.errorMessage, std::optional(QStringLiteral("ServerFailure")));
        QCOMPARE(failed.lastSyncAt, ok.lastSyncAt);
        QCOMPARE(failed.illegalNameCount, 2);

        // Registers the journal's routes again, which replaces the 503 answer set above.
        f.journal.serve(f.service);
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::idle);
        QCOMPARE(f.status->state().errorMessage, std::nullopt);
        QCOMPARE(f.status->state().lastSyncAt, std::optional(f.clock.nowUtc()));
    }

    // Requests during a running cycle collapse into exactly one more cycle.
    void requestsDuringACycleRunOneMore()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        QCOMPARE(f.capture.calls, 1);
        Gate gate;
        f.capture.gate = &gate;
        // Not awaited: the capture is held at the gate, so waiting for this task here would never
        // end.
        fireAndForget(f.status->syncOnce(), QStringLiteral("test"));
        // Compared without running the event loop: syncOnce must reach the capture step before it
        // returns control.
        QCOMPARE(f.capture.calls, 2);
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        for (int i = 0; i < 3; ++i)
            fireAndForget(f.status->syncOnce(), QStringLiteral("test"));
        QCOMPARE(f.capture.calls, 2);
        // Cleared before the gate opens, so the follow-up cycle is not held in its turn. The total
        // is then 3: the one from start, the held one, and one for the three requests together.
        f.capture.gate = nullptr;
        gate.open();
        QTRY_COMPARE(f.capture.calls, 3);
        QTRY_COMPARE(f.status->state().mode, SyncMode::idle);
        // Gives a surplus cycle the chance to begin before the count is checked a last time.
        QCoreApplication::processEvents();
        QCOMPARE(f.capture.calls, 3);
    }

    // A change-stream event runs a cycle; a second start of the same drive, even during
    // its first cycle, sets up nothing twice.
    void startFollowsTheDriveOnce()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        Gate gate;
        f.capture.gate = &gate;
        fireAndForget(f.status->start(CycleFixture::kDrive), QStringLiteral("test"));
        // The timer already runs while the first cycle is held, so following the drive does not
        // depend on that cycle finishing.
        QVERIFY(f.status->isTimerActive());
        fireAndForget(f.status->start(CycleFixture::kDrive), QStringLiteral("test"));
        QTRY_COMPARE(f.service.eventStreams().size(), 1);
        f.capture.gate = nullptr;
        gate.open();
        QTRY_COMPARE(f.status->state().mode, SyncMode::idle);
        // Still 1: unlike syncOnce during a cycle, a repeated start for the same drive does not
        // queue another one.
        QCOMPARE(f.capture.calls, 1);
        const SseSubscription* stream = f.status->changeStream();

        // The event's data is an empty object; its arrival is enough to ask for a cycle.
        f.service.sendEvent(f.service.eventStreams().first(), "change", "{}");
        QTRY_COMPARE(f.capture.calls, 2);
        QTRY_COMPARE(f.status->state().mode, SyncMode::idle);
        // The same subscription object and a single stream request show that the cycle did not
        // reconnect the stream.
        QCOMPARE(f.status->changeStream(), stream);
        QCOMPARE(f.service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/sync/stream")).size(), 1);

        // Another drive: the old stream closes, a cycle runs for the new one.
        FakeDeltaJournal other(QStringLiteral("d2"));
        other.serve(f.service);
        runTask(f.status->start(QStringLiteral("d2")));
        QCOMPARE(f.capture.calls, 3);
        QTRY_COMPARE(f.service.requestsTo("GET", QStringLiteral("/api/v1/drives/d2/sync/stream")).size(), 1);
        // One open stream in all means that the stream of d1 was closed when the one for d2 was
        // opened.
        QTRY_COMPARE(f.service.eventStreams().size(), 1);

        f.status->stop();
        QCOMPARE(f.status->currentDrive(), std::nullopt);
        QVERIFY(!f.status->isTimerActive());
        QTRY_COMPARE(f.service.eventStreams().size(), 0);
        // With no drive to follow, syncOnce completes without running a capture, so the count
        // stays at 3.
        runTask(f.status->syncOnce());
        QCOMPARE(f.capture.calls, 3);
    }

    void connectivityChangesTheMode()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        f.connectivity.report(false);
        QCOMPARE(f.status->state().mode, SyncMode::offline);
        f.connectivity.report(false);
        QCOMPARE(f.capture.calls, 1);
        // Recording begins after the offline reports, so the list holds only what the return of
        // the network causes.
        QList<SyncMode> modes;
        connect(
            f.status.get(), &StateHolderBase::stateChanged, this, [&modes, &f] { modes << f.status->state().mode; });
        f.connectivity.report(true);
        QTRY_COMPARE(f.capture.calls, 2);
        // The mode leaves offline for idle first, then the cycle that follows takes it through
        // syncing and back to idle.
        QTRY_COMPARE(modes, (QList<SyncMode> { SyncMode::idle, SyncMode::syncing, SyncMode::idle }));
        // Online while not offline: nothing.
        f.connectivity.report(true);
        QCoreApplication::processEvents();
        QCOMPARE(f.capture.calls, 2);
    }

    // A change the service refuses until it has used up its attempts is counted and
    // said: a refused permission by the push-blocked banner, one given up by the status
    // bar; the banner offers no action.
    void refusedChangeIsShown_data()
    {
        // status is the HTTP answer to the rename, givenUp tells whether the change ends as a
        // failed push, and an empty banner text means that the banner must stay hidden.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("givenUp");
        QTest::addColumn<QString>("banner");
        QTest::newRow("bad request") << 400 << true << QString();
        QTest::newRow("forbidden") << 403 << false << "1 modification non téléversée : accès refusé";
    }
    void refusedChangeIsShown()
    {
        QFETCH(int, status);
        QFETCH(bool, givenUp);
        QFETCH(QString, banner);
        CycleFixture f;
        QVERIFY(f.startCycle());
        const QString file = f.tree.addFile(f.tree.rootId(), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 3);
        const qint64 seq = f.enqueueRename(file, QStringLiteral("b.txt"));
        const QString route = QStringLiteral("/api/v1/drives/d1/items/:id");
        f.service.on("PATCH", route, FakeResponse::error(status, "non"));
        PushBlockedBanner shown(*f.status);
        runTask(f.status->start(CycleFixture::kDrive));
        f.cycleThroughBackoffs(4);
        // One attempt from start() and one in each of the four rounds, since every round first
        // lets the back-off pass.
        QCOMPARE(f.service.requestsTo("PATCH", route).size(), 5);
        const SyncStatusState refused = f.status->state();
        // A refused permission already has its own banner text and counter.
        QCOMPARE(refused.mode, givenUp ? SyncMode::error : SyncMode::idle);
        QCOMPARE(refused.failedPushCount, givenUp ? 1 : 0);
        // Counted as unsynchronized in both cases; what differs is the counter, the mode and the
        // wording.
        QCOMPARE(refused.unsyncedCount(), 1);
        if (givenUp)
            QCOMPARE(refused.problemText(), std::optional(QStringLiteral("1 modification n'a pas pu être envoyée")));
        QCOMPARE(refused.unsyncedReasons(),
            QStringList { givenUp ? QStringLiteral("1 modification non envoyée")
                                  : QStringLiteral("1 modification bloquée : accès refusé") });
        QCOMPARE(shown.isHidden(), banner.isEmpty());
        QCOMPARE(shown.text(), banner);
        QVERIFY(shown.findChildren<QAbstractButton*>().isEmpty());
        // The row stays in the outbox after the last refusal, so the user's change is not lost
        // from the journal.
        QCOMPARE(f.outbox().front().seq, seq);
    }

    // Offline for longer than the attempts used to last: cycles keep failing without
    // giving the change up or hiding the offline state. The network's return runs a cycle
    // and has the mirror pull; the change goes with the first cycle after its back-off.
    void changeMadeOfflineGoesOutWhenTheNetworkReturns()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        const QString file = f.tree.addFile(f.tree.rootId(), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 3);
        f.connectivity.report(false);
        f.service.stopListening();
        const qint64 seq = f.enqueueRename(file, QStringLiteral("hors-ligne.txt"));
        // Seven rounds go beyond the five attempts after which a refused change is given up.
        f.cycleThroughBackoffs(7);
        // The mirror's pulls fail too; the absence of the network says why.
        f.status->mirrorStatusChanged(LocalSyncStatus::error);
        QCOMPARE(f.status->state().mode, SyncMode::offline);
        QCOMPARE(f.status->state().unsyncedCount(), 0);
        const SyncJournalData waiting = f.outbox().front();
        QCOMPARE(waiting.seq, seq);
        QCOMPARE(waiting.state, QStringLiteral("failed"));
        // Cycles that could not reach the service leave attempts at 0. This is what keeps a long
        // absence from using up the change's attempts, and why the wait further down is
        // backoffFor(0).
        QCOMPARE(waiting.attempts, qint64(0));

        QVERIFY(f.service.listenAgain());
        // Taken just before the network returns, so the checks below measure what that event alone
        // causes.
        const int cycles = f.capture.calls;
        const int rescans = f.mirror.rescans;
        f.connectivity.report(true);
        QTRY_COMPARE(f.mirror.rescans, rescans + 1);
        QCOMPARE(f.capture.calls, cycles + 1);
        // The clock has not moved since the last failed round, so the row is still in its back-off
        // and this cycle passes it by.
        QCOMPARE(f.tree.item(file).value("name").toString(), QStringLiteral("a.txt"));
        QCOMPARE(f.outbox().front().state, QStringLiteral("failed"));

        f.clock.advanceSecs(OutboxPushService::backoffFor(0, QString()).count());
        runTask(f.status->syncOnce());
        QTRY_COMPARE(f.tree.item(file).value("name").toString(), QStringLiteral("hors-ligne.txt"));
        // The service renames before its answer is read back: the row settles after.
        QTRY_COMPARE(f.outbox().front().state, QStringLiteral("done"));
        QCOMPARE(f.outbox().front().attempts, qint64(0));
        // The mirror's error reported while offline was covered by the offline mode, not dropped.
        // It shows now and stays until the mirror reports "synced".
        QTRY_COMPARE(f.status->state().mode, SyncMode::error);
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
    }

    // A file made in the sync folder while offline, whose upload failed for want of the
    // network, reaches the service at the network's return: the cycle run then has the
    // mirror pull, and the pull's look sends the file again. The failure itself asks for
    // nothing more.
    void newFileMadeOfflineGoesOutWhenTheNetworkReturns()
    {
        QTemporaryDir home;
        MirrorFixture mirrorSide(home.path());
        // This test uses a real engine with a service of its own, next to the cycle's service.
        // Both have to be stopped and brought back for the network to be gone on each side.
        mirrorSide.watchLocalChanges = true;
        QVERIFY(mirrorSide.start());
        FakeMirrorTree tree(mirrorSide.service, CycleFixture::kDrive, QStringLiteral("root"));
        tree.addFile(QStringLiteral("a"), QStringLiteral("root"), QStringLiteral("a.txt"), "alpha");
        QVERIFY(mirrorSide.startAndPull(tree));
        EngineSyncMirror engineMirror(*mirrorSide.engine);
        CycleFixture f;
        // Must come before startCycle, which binds the mirror. The fixture is declared after
        // engineMirror so that it is destroyed first.
        f.mirrorInUse = &engineMirror;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));

        f.connectivity.report(false);
        f.service.stopListening();
        mirrorSide.service.stopListening();
        const QString path = mirrorSide.local(QStringLiteral("hors-ligne.txt"));
        mirrorSide.write(QStringLiteral("hors-ligne.txt"), "fait hors ligne");
        QTRY_COMPARE_WITH_TIMEOUT(mirrorSide.uploads.names(), QStringList { QStringLiteral("hors-ligne.txt") }, 10000);
        // The upload queue tells the mirror that the upload failed.
        QSignalSpy statuses(mirrorSide.engine.get(), &RealLocalSyncEngine::statusChanged);
        runTask(mirrorSide.engine->handleUploadCompletion(CycleFixture::kDrive, QStringLiteral("root"), path, std::nullopt));
        QTRY_VERIFY(mirrorSide.engine->pipeline().isIdle());
        // A "downloading" status would mean that the failure had set off a pull, which could send
        // the file again in a loop while the network is away.
        for (const QList<QVariant>& status : std::as_const(statuses))
            QVERIFY(status.first().value<LocalSyncStatus>() != LocalSyncStatus::downloading);
        QCOMPARE(mirrorSide.uploads.names().size(), 1);

        QVERIFY(f.service.listenAgain());
        QVERIFY(mirrorSide.service.listenAgain());
        f.connectivity.report(true);
        // The same name twice: the first upload made offline and the one sent again after the
        // pull.
        QTRY_COMPARE_WITH_TIMEOUT(mirrorSide.uploads.names(),
            (QStringList { QStringLiteral("hors-ligne.txt"), QStringLiteral("hors-ligne.txt") }), 20000);
        QCOMPARE(mirrorSide.uploads.uploads.back().localPath, path);
        // The status goes before the engine stops, so it no longer asks for cycles or reads the
        // mirror while the engine shuts down.
        f.status.reset();
        runTask(mirrorSide.engine->stop());
    }

    // Files still coming down, left to bring after a cut download, or new empty files not
    // sent yet keep the status off "up to date", a cycle's success included; another
    // engine holding the folder is said in words.
    void mirrorWorkLeftKeepsTheStatusBusy()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        QCOMPARE(f.status->state().mode, SyncMode::idle);
        f.status->mirrorStatusChanged(LocalSyncStatus::downloading);
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        // A local change handled meanwhile says "synced"; the pull still runs.
        f.mirror.pulling = true;
        // The report says "synced", but pulling is still set: the mode has to come from what the
        // mirror has left as well as from its last report.
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        f.mirror.pulling = false;
        f.mirror.pending = 1;
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        QCOMPARE(f.status->state().pendingDownloadCount, 1);
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        f.mirror.pending = 0;
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
        f.mirror.newFiles = 1;
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::syncing);
        f.mirror.newFiles = 0;
        // No mirror report this time: the cycle itself reads newFiles again and lets the mode
        // return to idle.
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::idle);

        // With a holder known, the message names the folder instead of giving the general mirror
        // error text.
        f.mirror.heldElsewhere = QStringLiteral("/home/u/Korvane");
        f.status->mirrorStatusChanged(LocalSyncStatus::error);
        QCOMPARE(f.status->state().mode, SyncMode::error);
        QCOMPARE(f.status->state().problemText(),
            std::optional(QStringLiteral("Le dossier /home/u/Korvane est déjà synchronisé par une autre instance de Korvane")));
    }

    // New files the service refused as they are count among the files not synchronized and
    // are told in the user's words, until they leave the mirror's list.
    void refusedNewFilesAreShown_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        // One row for each grammatical number, as both the noun and the verb change in the French
        // text.
        QTest::newRow("one") << 1 << "1 fichier n'a pas été accepté par le service";
        QTest::newRow("two") << 2 << "2 fichiers n'ont pas été acceptés par le service";
    }
    void refusedNewFilesAreShown()
    {
        QFETCH(int, files);
        QFETCH(QString, text);
        CycleFixture f;
        QVERIFY(f.startCycle());
        for (int i = 0; i < files; ++i)
            f.mirror.refusedFiles.insert(
                QStringLiteral("/home/u/Korvane/a%1?.txt").arg(i), QStringLiteral("nom refuse"));
        runTask(f.status->start(CycleFixture::kDrive));
        // A second cycle checks that the refused files are counted afresh and not added to the
        // earlier count.
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().refusedUploadCount, files);
        QCOMPARE(f.status->state().unsyncedCount(), files);
        QCOMPARE(f.status->state().mode, SyncMode::error);
        QCOMPARE(f.status->state().problemText(), std::optional(text));

        f.mirror.refusedFiles.clear();
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().refusedUploadCount, 0);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
    }

    // The mirror's failures, reported by it or met by the cycle's rescan, show as an
    // error in the user's words until the mirror follows again; a cycle's success does
    // not hide them.
    void mirrorFailuresAreShownUntilItRecovers()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        QCOMPARE(f.status->state().mode, SyncMode::idle);

        f.status->mirrorStatusChanged(LocalSyncStatus::error);
        QCOMPARE(f.status->state().mode, SyncMode::error);
        QCOMPARE(f.status->state().problemText(), std::optional(SyncStatusCubit::mirrorErrorText));
        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::error);
        // The mirror's error is kept apart from the cycle's: the cycle succeeded, so errorMessage
        // is empty while the mode is still error.
        QCOMPARE(f.status->state().errorMessage, std::nullopt);
        // Starting to download is not yet a recovery; "synced" is what clears the error.
        f.status->mirrorStatusChanged(LocalSyncStatus::downloading);
        QCOMPARE(f.status->state().mode, SyncMode::error);
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
        QCOMPARE(f.status->state().problemText(), std::nullopt);

        f.mirror.failRescan = true;
        // A journal change is needed for the cycle to rescan at all, and so to meet the failure
        // set above.
        f.journal.put(QStringLiteral("x1"), { { "name", "x.txt" }, { "itemType", "FILE" }, { "parentId", "root" } });
        runTask(f.status->syncOnce());
        QTRY_COMPARE(f.status->state().mode, SyncMode::error);
        QCOMPARE(f.status->state().mirrorError, std::optional(SyncStatusCubit::mirrorErrorText));
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
    }

    // Files waiting for disk space: the error says how much they need until a pull
    // brings them.
    void diskShortfallIsTold()
    {
        CycleFixture f;
        QVERIFY(f.startCycle());
        runTask(f.status->start(CycleFixture::kDrive));
        // 3 * 1024 * 1024 is 3145728 bytes, shown as "3.0 MB", so the text counts 1024 * 1024
        // bytes to the megabyte.
        f.mirror.diskNeeded = 3 * 1024 * 1024;
        f.status->mirrorStatusChanged(LocalSyncStatus::error);
        QCOMPARE(f.status->state().mode, SyncMode::error);
        QCOMPARE(f.status->state().problemText(),
            std::optional(QStringLiteral("Espace disque insuffisant : 3.0 MB nécessaires pour les fichiers en attente")));

        runTask(f.status->syncOnce());
        QCOMPARE(f.status->state().mode, SyncMode::error);
        // The need is cleared before "synced" is reported, as a pull that brought the waiting
        // files would leave it.
        f.mirror.diskNeeded.reset();
        f.status->mirrorStatusChanged(LocalSyncStatus::synced);
        QCOMPARE(f.status->state().mode, SyncMode::idle);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
KORVANE_TEST(SyncCoordinatorTest)
#include "sync_coordinator_test.moc"
