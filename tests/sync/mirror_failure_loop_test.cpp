#include "data_engine/database_error.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "services/network/http_error.h"
#include "services/network/http_interceptor.h"
#include "shared_models/drive_item.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/mirror_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <sqlite3.h>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kLoopDrive = QStringLiteral("d1");
const QString kLoopRoot = QStringLiteral("root");

enum class FaultKind { http, database, fileSystem };

} // namespace

Q_DECLARE_METATYPE(FaultKind)

namespace {

// Counts the calls of one kind and fails the target-th; target 0 fails none. The
// database counts on its worker thread.
struct FaultCounter {
    std::atomic<int> calls { 0 };
    std::atomic<int> target { 0 };
    std::atomic<bool> fired { false };
    bool nextFails()
    {
        const bool fails = ++calls == target;
        if (fails)
            fired = true;
        return fails;
    }
};

// Fails the counter's chosen request before it leaves, as a lost connection would.
class FailingRequests final : public HttpInterceptor {
public:
    explicit FailingRequests(std::shared_ptr<FaultCounter> counter)
        : m_counter(std::move(counter))
    {
    }
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        if (m_counter->nextFails()) {
            HttpClientError error;
            error.kind = HttpErrorKind::ConnectionError;
            error.method = request.method;
            error.message = QStringLiteral("injected failure");
            throw error;
        }
        co_return request;
    }

private:
    std::shared_ptr<FaultCounter> m_counter;
};

// What a pass leaves behind, compared whole between runs.
struct MirrorOutcome {
    QStringList disk; // "path=content" for files, "path/" for folders; hidden ones too
    QStringList journal; // "path=item type hash size"
    QStringList cache; // "item=hash" for the items the tree ever held
    bool operator==(const MirrorOutcome&) const = default;
};

QStringList diskOf(const QString& root)
{
    QStringList entries;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.append(relative + QLatin1Char('/'));
            continue;
        }
        QFile file(path);
        entries.append(relative + QLatin1Char('=')
            + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
    }
    entries.sort();
    return entries;
}

// One run: the tree pulled cleanly, then changed on both sides; the next pass runs
// with the target-th call of one kind failing, then one clean pass follows.
class LoopRun {
public:
    LoopRun(FaultKind kind, int target)
        : m_kind(kind)
        , m_target(target)
    {
    }

    // False when the fixture could not start.
    bool run()
    {
        MirrorFixture fx(m_dir.path());
        if (!fx.start())
            return false;
        FakeMirrorTree tree(fx.service, kLoopDrive, kLoopRoot);
        buildFirstVersion(tree);
        if (!fx.startAndPull(tree))
            return false;

        changeBothSides(tree, fx);
        auto counter = std::make_shared<FaultCounter>();
        counter->target = m_target;
        installFault(fx, counter);
        pass(fx);
        fx.settle();
        counter->target = 0;
        removeFault(fx);
        m_calls = counter->calls;
        m_fired = counter->fired;

        pass(fx);
        if (!fx.settle())
            return false;
        m_outcome = outcomeOf(fx);
        runTask(fx.engine->stop());
        return true;
    }

    // Whether the target-th call came, and failed.
    bool faultFired() const { return m_fired; }
    int calls() const { return m_calls; }
    const MirrorOutcome& outcome() const { return m_outcome; }

private:
    static void buildFirstVersion(FakeMirrorTree& tree)
    {
        tree.addFolder(QStringLiteral("f1"), kLoopRoot, QStringLiteral("Docs"));
        tree.addFile(QStringLiteral("a"), QStringLiteral("f1"), QStringLiteral("a.txt"), "alpha");
        tree.addFile(QStringLiteral("b"), QStringLiteral("f1"), QStringLiteral("b.txt"), "beta");
        tree.addFile(QStringLiteral("c"), kLoopRoot, QStringLiteral("c.txt"), "gamma");
        tree.addFolder(QStringLiteral("f2"), kLoopRoot, QStringLiteral("Old"));
        tree.addFile(QStringLiteral("m"), QStringLiteral("f2"), QStringLiteral("m.txt"), "moving");
    }

    // The server edits, adds, moves and deletes; the user adds a file of their own and
    // one where the server adds one.
    static void changeBothSides(FakeMirrorTree& tree, MirrorFixture& fx)
    {
        tree.node(QStringLiteral("a")).content = "alpha, second version";
        tree.addFolder(QStringLiteral("f3"), kLoopRoot, QStringLiteral("New"));
        tree.addFile(QStringLiteral("n"), QStringLiteral("f3"), QStringLiteral("n.txt"), "new");
        tree.move(QStringLiteral("m"), QStringLiteral("f1"), QStringLiteral("m2.txt"));
        tree.remove(QStringLiteral("c"));
        tree.addFile(QStringLiteral("d"), kLoopRoot, QStringLiteral("d.txt"), "delta");
        fx.write(QStringLiteral("d.txt"), "the user's own d");
        fx.write(QStringLiteral("mine.txt"), "the user's bytes");
    }

    void installFault(MirrorFixture& fx, const std::shared_ptr<FaultCounter>& counter)
    {
        switch (m_kind) {
        case FaultKind::http:
            fx.client->addInterceptor(std::make_shared<FailingRequests>(counter));
            break;
        case FaultKind::database:
            fx.database.setJobObserver([counter] {
                if (counter->nextFails())
                    throw DatabaseError(SQLITE_IOERR, QStringLiteral("disk I/O error (injected)"));
            });
            break;
        case FaultKind::fileSystem:
            fx.engine->downloader().setFileFault([counter](const QString&) { return counter->nextFails(); });
            break;
        }
    }

    // Disarmed already: what is left is to stop counting.
    void removeFault(MirrorFixture& fx)
    {
        switch (m_kind) {
        case FaultKind::http:
            break; // the counter no longer fails anything
        case FaultKind::database:
            // Queued behind the jobs issued so far, like any statement.
            fx.database.setJobObserver({});
            runTask(fx.database.run<int>([](DbConnection&) { return 0; }));
            break;
        case FaultKind::fileSystem:
            fx.engine->downloader().setFileFault({});
            break;
        }
    }

    static void pass(MirrorFixture& fx)
    {
        // Passes are minutes apart: the engine's own writes have left the echo set.
        fx.clock.advanceMsecs(EchoSet::graceMs + 1);
        try {
            runTask(fx.engine->rescanAll(), 60000);
        } catch (const std::exception& error) {
            qInfo() << "pass failed:" << error.what();
        }
    }

    static MirrorOutcome outcomeOf(MirrorFixture& fx)
    {
        MirrorOutcome outcome;
        outcome.disk = diskOf(fx.syncRoot());
        const std::vector<LocalMirrorRow> rows = runTask(fx.journal->allForDrive(kLoopDrive));
        for (const LocalMirrorRow& row : rows) {
            outcome.journal.append(QDir(fx.syncRoot()).relativeFilePath(row.localPath) + QLatin1Char('=') + row.itemId
                + QLatin1Char(' ') + row.itemType + QLatin1Char(' ') + row.serverContentHash.value_or(QString())
                + QLatin1Char(' ') + QString::number(row.localSize));
        }
        outcome.journal.sort();
        const QStringList ids { QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"), QStringLiteral("a"),
            QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("m"), QStringLiteral("n") };
        for (const QString& id : ids) {
            const std::optional<DriveItem> item = runTask(fx.cache->cachedItem(id));
            outcome.cache.append(id + QLatin1Char('=')
                + (item ? item->contentHash.value_or(QStringLiteral("-")) : QStringLiteral("absent")));
        }
        return outcome;
    }

    FaultKind m_kind;
    int m_target;
    QTemporaryDir m_dir;
    int m_calls = 0;
    bool m_fired = false;
    MirrorOutcome m_outcome;
};

} // namespace

// The i-th failure loop: for i = 1, 2, ... the i-th HTTP, database or file-system call
// of a pass fails; the next clean pass must end where a pass without any failure ends:
// the same files and bytes on disk (the user's included), the same journal and cache,
// and no partial file anywhere.
class MirrorFailureLoopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFailureConvergesOnTheNextPass_data()
    {
        QTest::addColumn<FaultKind>("kind");
        QTest::newRow("http") << FaultKind::http;
        QTest::newRow("database") << FaultKind::database;
        QTest::newRow("file system") << FaultKind::fileSystem;
    }
    void everyFailureConvergesOnTheNextPass()
    {
        QFETCH(FaultKind, kind);
        LoopRun reference(kind, 0);
        QVERIFY(reference.run());
        const MirrorOutcome& expected = reference.outcome();
        QVERIFY(expected.disk.contains(QStringLiteral("mine.txt=the user's bytes")));
        QVERIFY(std::any_of(expected.disk.cbegin(), expected.disk.cend(),
            [](const QString& entry) { return entry.endsWith(QStringLiteral("=the user's own d")); }));
        QVERIFY(reference.calls() > 0);

        for (int target = 1;; ++target) {
            LoopRun run(kind, target);
            QVERIFY(run.run());
            if (!run.faultFired())
                break;
            const MirrorOutcome& got = run.outcome();
            const QByteArray where
                = QByteArray("call ") + QByteArray::number(target) + " of " + QByteArray::number(run.calls());
            QVERIFY2(
                got.disk == expected.disk, (where + ": disk " + got.disk.join(QLatin1Char('|')).toUtf8()).constData());
            QVERIFY2(got.journal == expected.journal,
                (where + ": journal " + got.journal.join(QLatin1Char('|')).toUtf8()).constData());
            QVERIFY2(got.cache == expected.cache,
                (where + ": cache " + got.cache.join(QLatin1Char('|')).toUtf8()).constData());
        }
    }
};

KORVANE_TEST(MirrorFailureLoopTest)
#include "mirror_failure_loop_test.moc"
