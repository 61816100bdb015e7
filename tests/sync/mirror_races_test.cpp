#include "core/common/fire_and_forget.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/local_change_pipeline.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/directory_watcher.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/mirror_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <chrono>
#include <memory>
#include <optional>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

const QString kRacesDrive = QStringLiteral("d1");
const QString kRacesRoot = QStringLiteral("root");

// A watcher whose events the test sends, when it wants them: the system's own would
// come whenever the machine's load lets them.
class ScriptedDirectoryWatcher final : public DirectoryWatcher {
public:
    bool watch(const QString&) override { return true; }
    void unwatch() override { }
    void send(EventKind kind, const QString& path) { Q_EMIT changed(kind, path, false); }
};

} // namespace

// Events and answers that come late, as they do on a loaded machine, against a mirror
// on real parts: whatever their timing, nothing of the user's or of another client's
// is deleted or set aside as a conflict.
class MirrorRacesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;
    QPointer<ScriptedDirectoryWatcher> m_watcher;

    // The pipeline's windows kept short, a settling edit kept waiting as long as asked.
    void startWatching(std::chrono::milliseconds stabilityDelay = 50ms)
    {
        m_fx->watchLocalChanges = true;
        m_fx->watchers = [this] {
            auto watcher = std::make_unique<ScriptedDirectoryWatcher>();
            m_watcher = watcher.get();
            return std::unique_ptr<DirectoryWatcher>(std::move(watcher));
        };
        m_fx->debounce = 10ms;
        m_fx->pipelineTimings = LocalChangePipeline::Timings { 100ms, stabilityDelay, 20ms, {}, 50ms, 5000ms };
        m_fx->makeEngine();
        QVERIFY(m_fx->startAndPull(*m_tree));
        QVERIFY(m_watcher);
    }
    void pullAgain()
    {
        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
    }
    qsizetype deletions() const
    {
        return m_fx->service.requestsTo("DELETE", QStringLiteral("/api/v1/drives/:d/items/:i")).size();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kRacesDrive, kRacesRoot);
    }
    void cleanup()
    {
        if (m_fx && m_fx->engine)
            runTask(m_fx->engine->stop());
        m_fx.reset();
        m_tree.reset();
        m_dir.reset();
    }

    // The outbox found another client's version on the service and moved the local bytes
    // aside: the file's path stays the item's, empty until the next pull brings that
    // version. The watcher's report of the move, later than the echo's grace, is still the
    // mirror's own: sent as the user's deletion, it would delete the other client's
    // version on the service.
    void lateEchoOfConflictCopyDeletesNothing_data()
    {
        QTest::addColumn<bool>("keptBefore");
        QTest::newRow("moved aside") << false;
        QTest::newRow("same bytes kept aside before") << true;
    }
    void lateEchoOfConflictCopyDeletesNothing()
    {
        QFETCH(bool, keptBefore);
        m_tree->addFile(QStringLiteral("a"), kRacesRoot, QStringLiteral("a.txt"), "v1\n");
        startWatching();
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        const QByteArray mine("v1\nmine, longer than theirs\n");
        const QString copy = QStringLiteral("a (conflit %1).txt").arg(FakeMirrorTree::sha256(mine).left(12));
        if (keptBefore)
            m_fx->write(copy, mine);
        m_fx->write(QStringLiteral("a.txt"), mine);
        m_tree->node(QStringLiteral("a")).content = "v1\ntheirs\n";

        QVERIFY(runTask(m_fx->engine->keepLocalAsConflict(kRacesDrive, path)));
        QVERIFY(!QFileInfo::exists(path));
        if (!keptBefore)
            QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(copy), 10000);
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1000);
        m_watcher->send(DirectoryWatcher::EventKind::removed, path);
        QTest::qWait(600);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);

        QCOMPARE(deletions(), 0);
        QVERIFY(m_tree->contains(QStringLiteral("a")));
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\ntheirs\n"));
        QCOMPARE(m_fx->read(copy), mine);
        QCOMPARE(deletions(), 0);
    }

    // Once the mirror wrote the path again, or the user put a file there, a removal there
    // is the user's again.
    void removalAfterConflictCopyIsTheUsersOnceThePathIsFilled()
    {
        m_tree->addFile(QStringLiteral("a"), kRacesRoot, QStringLiteral("a.txt"), "v1\n");
        startWatching();
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        QVERIFY(runTask(m_fx->engine->keepLocalAsConflict(kRacesDrive, path)));
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1000);
        m_fx->write(QStringLiteral("a.txt"), "written by the user\n");
        m_watcher->send(DirectoryWatcher::EventKind::added, path);
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->engine->pipeline().isIdle(), 10000);
        QVERIFY(QFile::remove(path));
        m_watcher->send(DirectoryWatcher::EventKind::removed, path);
        QTRY_COMPARE_WITH_TIMEOUT(deletions(), 1, 10000);
    }

    // A new file's upload has just been answered: its path is mapped, its journal row
    // written, but the refresh of its folder that brings the item into the cache is still
    // on its way, and the user writes to the file meanwhile. The item is on the service;
    // a journal pass then must not take it for deleted there and set the user's bytes
    // aside as a conflict: the edit under way goes as the item's update.
    void journalPassLeavesAnEditUnderWayToThePipeline()
    {
        startWatching(30s);
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        m_fx->write(QStringLiteral("a.txt"), "v1\n");
        m_watcher->send(DirectoryWatcher::EventKind::added, path);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->uploads.names().contains(QStringLiteral("a.txt")), 10000);

        m_tree->addFile(QStringLiteral("y"), kRacesRoot, QStringLiteral("a.txt"), "v1\n");
        m_tree->listingDelayMs.insert(kRacesRoot, 3000);
        fireAndForget(m_fx->engine->handleUploadCompletion(kRacesDrive, kRacesRoot, path, QStringLiteral("y")),
            QStringLiteral("envoi termine"));
        QTRY_VERIFY(m_fx->engine->mappingForItem(QStringLiteral("y")).has_value());
        QVERIFY(m_fx->settle());

        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        m_watcher->send(DirectoryWatcher::EventKind::modified, path);
        QTRY_VERIFY(m_fx->engine->pipeline().tracks(path));
        pullAgain();

        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("a.txt") });
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\nmine\n"));
        QCOMPARE(m_fx->uploads.names(), QStringList { QStringLiteral("a.txt") });
    }
};

KORVANE_TEST(MirrorRacesTest)
#include "mirror_races_test.moc"
