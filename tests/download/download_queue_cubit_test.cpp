/*
 * Builds the list cubit over the fixture's manager, runs downloads against a scripted content
 * route, and compares what the cubit lists with the stored task rows. Progress reaches the list
 * asynchronously, so the tests poll the cubit's state with waitUntil before they compare anything.
 * The route handlers capture a local flag by reference; flipping it between a first run and a
 * retry changes the answer without registering the route again. Rows read through the fixture's
 * task() show what is stored, whatever the list currently holds.
 */
#include "download_fixture.h"
#include "features/download/application/download_queue_cubit.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Null when the item is not listed. The pointer leads into the cubit's own list, so read it at
// once and don't keep it across a wait or a cubit call.
const DownloadTask* listed(const DownloadQueueCubit& cubit, const QString& itemId)
{
    for (const DownloadTask& task : cubit.state()) {
        if (task.itemId == itemId)
            return &task;
    }
    return nullptr;
}

// False for an absent item too, so it can be polled before the task has appeared in the list.
bool listedIn(const DownloadQueueCubit& cubit, const QString& itemId, DownloadState state)
{
    const DownloadTask* task = listed(cubit, itemId);
    return task && task->state == state;
}

// The file name is the item id plus ".bin", which is why the partial file of "first" is
// first__first.bin.part further down.
DownloadRequest requestFor(const QString& itemId, qint64 size)
{
    return DownloadRequest { QStringLiteral("d1"), itemId, itemId + QStringLiteral(".bin"), size };
}

} // namespace

// The downloads the transfers panel lists, over the real manager and the fake service.
class DownloadQueueCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DownloadFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DownloadFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // Newest first, each with its outcome; a retry queues the item again and a clear
    // only takes tasks off the list.
    void listsOutcomesRetriesAndClears()
    {
        const QByteArray content = patternBytes(20'000, 4);
        // Read by the handler at each request: while true, "gone" gets a 404 and the other items
        // get the content.
        bool missing = true;
        f->service.on("GET", DownloadFixture::kContentRoute, [&](const RecordedRequest& request) {
            if (request.params.value(QStringLiteral("i")) == QLatin1String("gone") && missing)
                return FakeResponse::error(404, QStringLiteral("introuvable"));
            return contentAnswer(request, content, "\"v1\"");
        });
        DownloadQueueCubit cubit(*f->manager);

        f->download(QStringLiteral("kept"), QStringLiteral("kept.bin"), 20'000);
        f->download(QStringLiteral("gone"), QStringLiteral("gone.bin"), 20'000);
        QVERIFY(waitUntil([&] { return listedIn(cubit, QStringLiteral("gone"), DownloadState::Failed); }));
        QCOMPARE(cubit.state().size(), 2);
        QCOMPARE(cubit.state().first().itemId, QStringLiteral("gone"));
        QCOMPARE(cubit.state().first().error, std::optional<QString>(QStringLiteral("Fichier introuvable.")));
        // Copied, because its id is still needed after clearCompleted() has emptied the list.
        const DownloadTask kept = cubit.state().last();
        QCOMPARE(kept.state, DownloadState::Done);
        QCOMPARE(kept.transferredBytes, 20'000);
        QCOMPARE(kept.progress(), 1.0);

        missing = false;
        runTask(cubit.retryAllFailed());
        QVERIFY(waitUntil([&] { return listedIn(cubit, QStringLiteral("gone"), DownloadState::Done); }));
        QCOMPARE(cubit.state().first().itemId, QStringLiteral("gone"));
        // A retry that succeeds also wipes the error text left by the failed run.
        QCOMPARE(cubit.state().first().error, std::nullopt);

        cubit.clearCompleted();
        QVERIFY(cubit.state().isEmpty());
        // The stored row outlives the cleared list entry.
        QCOMPARE(f->task(kept.id).state, QStringLiteral("done"));
    }

    // A queued task is canceled at once; the running one when its transfer is aborted,
    // keeping its partial file; asking for the item again resumes it.
    void cancelsQueuedAndRunningTasks()
    {
        const QByteArray content = patternBytes(200'000, 5);
        bool hold = true;
        f->service.on("GET", DownloadFixture::kContentRoute, [&](const RecordedRequest& request) {
            const FakeResponse answer = contentAnswer(request, content, "\"v1\"");
            // The held answer stops after 50,000 of the 200,000 bytes, so "first" stays running
            // with a partial file and "second" stays queued behind it.
            return hold ? answer.holdAfter(50'000) : answer;
        });
        DownloadQueueCubit cubit(*f->manager);
        runTask(f->manager->enqueue(requestFor(QStringLiteral("first"), 200'000)));
        runTask(f->manager->enqueue(requestFor(QStringLiteral("second"), 200'000)));
        QVERIFY(waitUntil([&] {
            const DownloadTask* first = listed(cubit, QStringLiteral("first"));
            return first && first->state == DownloadState::Running && first->transferredBytes > 0;
        }));

        // The id is copied out here, since the pointer may not survive the state changes that the
        // cancel causes.
        const QString secondId = listed(cubit, QStringLiteral("second"))->id;
        runTask(cubit.cancel(secondId));
        QVERIFY(waitUntil([&] { return listedIn(cubit, QStringLiteral("second"), DownloadState::Canceled); }));
        runTask(cubit.cancel(listed(cubit, QStringLiteral("first"))->id));
        QVERIFY(waitUntil([&] { return listedIn(cubit, QStringLiteral("first"), DownloadState::Canceled); }));
        const QString partial = f->cacheFolder() + QStringLiteral("/first__first.bin.part");
        QVERIFY(QFileInfo(partial).size() > 0);
        QCOMPARE(f->task(secondId).state, QStringLiteral("canceled"));
        // No attempt was counted, so the task was canceled before it ever ran.
        QCOMPARE(f->task(secondId).attempts, 0);

        // Must come before the retry: the handler reads it when the request arrives, and another
        // held answer would never let "first" reach Done.
        hold = false;
        runTask(cubit.retry(listed(cubit, QStringLiteral("first"))->id));
        QVERIFY(waitUntil([&] { return listedIn(cubit, QStringLiteral("first"), DownloadState::Done); }));
        // The Range header shows that the retry continued the partial file; comparing the content
        // then shows that both pieces were joined correctly.
        QVERIFY(f->contentRequests().last().hasHeader("range"));
        QCOMPARE(readFile(f->cacheFolder() + QStringLiteral("/first__first.bin")), content);
        // The canceled task stays canceled: nothing ran it meanwhile.
        QCOMPARE(f->task(secondId).state, QStringLiteral("canceled"));
    }
};

KORVANE_TEST(DownloadQueueCubitTest)
#include "download_queue_cubit_test.moc"
