#include "data_engine/local_data_store.h"
#include "features/upload/application/upload_error_text.h"
#include "features/upload/application/upload_size_text.h"
#include "features/upload/domain/local_file_error.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "upload_fixture.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <algorithm>

using namespace korvane;
using namespace korvane::test;

// The queue over a real database file and the fake service: which transport a task
// takes, what a restart resumes, and how a task ends.
class UploadQueueCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<UploadFixture> f;

    std::optional<UploadTask> taskNamed(const QString& name) const
    {
        for (const UploadTask& task : f->queue->state()) {
            if (task.fileName == name)
                return task;
        }
        return std::nullopt;
    }

    bool waitForStatus(const QString& name, UploadStatus status, int timeoutMs = 15000)
    {
        return waitUntil(
            [&] {
                const std::optional<UploadTask> task = taskNamed(name);
                return task && task->status == status;
            },
            timeoutMs);
    }

    // A row as an earlier run of the application left it.
    void insertRow(const QString& id, const QString& name, const QString& localPath, qint64 size,
        const QString& state = upload_state::queued, std::optional<QString> sessionId = std::nullopt,
        qint64 transferred = 0, std::optional<QString> onConflict = std::nullopt, qint64 attempts = 0)
    {
        UploadQueueCompanion row = UploadQueueCompanion::insert({ .id = id,
            .driveId = QStringLiteral("d1"),
            .parentId = QStringLiteral("p1"),
            .fileName = name,
            .localPath = localPath,
            .createdAt = f->clock.nowUtc().addSecs(3600) });
        row.totalBytes = size;
        row.state = state;
        if (sessionId)
            row.sessionId = *sessionId;
        row.transferredBytes = transferred;
        if (onConflict)
            row.onConflict = *onConflict;
        if (attempts > 0)
            row.attempts = attempts;
        runTask(f->store->enqueue(std::move(row)));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UploadFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void transportFollowsSizeAndCapability_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QJsonValue>("capability"); // undefined: the service says nothing
        QTest::addColumn<QString>("transport");
        QTest::newRow("1 byte") << 1LL << QJsonValue(QJsonValue::Undefined) << "single";
        QTest::newRow("just below 5 MiB") << 5'242'879LL << QJsonValue(QJsonValue::Undefined) << "single";
        QTest::newRow("exactly 5 MiB") << 5'242'880LL << QJsonValue(QJsonValue::Undefined) << "blocks";
        QTest::newRow("empty file") << 0LL << QJsonValue(QJsonValue::Undefined) << "session";
        QTest::newRow("above a 2 MB ceiling") << 3'000'000LL << QJsonValue(2'000'000) << "session";
        QTest::newRow("at a 2 MB ceiling") << 2'000'000LL << QJsonValue(2'000'000) << "session";
        QTest::newRow("below a 2 MB ceiling, as real") << 1'999'999LL << QJsonValue(2'000'000.0) << "single";
        QTest::newRow("ceiling 0") << 3'000'000LL << QJsonValue(0) << "single";
        QTest::newRow("ceiling negative") << 3'000'000LL << QJsonValue(-5) << "single";
        QTest::newRow("ceiling too high") << 5'242'880LL << QJsonValue(9'000'000) << "blocks";
        QTest::newRow("ceiling beyond 64 bits") << 3'000'000LL << QJsonValue(1e300) << "single";
        QTest::newRow("ceiling as text") << 3'000'000LL << QJsonValue(QStringLiteral("1000")) << "single";
    }

    void transportFollowsSizeAndCapability()
    {
        QFETCH(qint64, size);
        QFETCH(QJsonValue, capability);
        QFETCH(QString, transport);
        if (!capability.isUndefined())
            f->announceSimplePathMax(capability);
        const QByteArray content = randomBytes(size, 7);
        const QString path = f->writeFile(QStringLiteral("f.bin"), content);
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        runTask(queue.enqueue(QStringLiteral("d1"), path, QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("f.bin"), UploadStatus::completed));
        QVERIFY(waitUntil([&] { return completions.size() == 1; }));
        if (size == 0) {
            // A session for no bytes: no slice is sent, so the service has no file.
            const QList<RecordedRequest> created
                = f->service.requestsTo("POST", QStringLiteral("/api/v1/drives/:d/items/:p/createUploadSession"));
            QCOMPARE(created.size(), 1);
            QCOMPARE(created.first().jsonObject().value(QStringLiteral("totalSize")).toInteger(-1), 0);
            QVERIFY(f->service.requestsTo("PUT", QStringLiteral("/api/v1/uploads/:s")).isEmpty());
        } else {
            QCOMPARE(f->uploads->files().size(), 1);
            const FakeUploadServer::File sent = f->uploads->files().first();
            QCOMPARE(sent.transport, transport);
            QCOMPARE(sent.content, content);
        }
        const auto completion = completions.first().first().value<UploadCompletion>();
        QCOMPARE(completion.fileName, QStringLiteral("f.bin"));
        QCOMPARE(completion.localPath, path);
        // A session of an empty file ends without a completing slice: no item id.
        QCOMPARE(completion.itemId.has_value(), size > 0);
        QCOMPARE(taskNamed(QStringLiteral("f.bin"))->uploadedBytes, size);
    }

    // The mode chosen at enqueue is in the row, so every transport still honours it after
    // a restart.
    void conflictModeOutlivesARestart()
    {
        insertRow(QStringLiteral("t1"), QStringLiteral("small.txt"), f->writeFile(QStringLiteral("small.txt"), "hello"),
            5, upload_state::running, std::nullopt, 0, QStringLiteral("rename"));
        insertRow(QStringLiteral("t2"), QStringLiteral("mid.bin"),
            f->writeFile(QStringLiteral("mid.bin"), randomBytes(2'000'000, 11)), 2'000'000, upload_state::queued,
            std::nullopt, 0, QStringLiteral("rename"));
        insertRow(QStringLiteral("t3"), QStringLiteral("big.bin"),
            f->writeFile(QStringLiteral("big.bin"), randomBytes(6'000'000, 8)), 6'000'000, upload_state::queued,
            std::nullopt, 0, QStringLiteral("rename"));
        f->announceSimplePathMax(1'000'000);
        f->startQueue();
        QVERIFY(waitUntil([&] { return f->uploads->files().size() == 3; }));
        QStringList transports;
        for (const FakeUploadServer::File& file : f->uploads->files()) {
            transports.append(file.transport);
            // The block transport has no conflict mode: its name is settled before.
            QCOMPARE(file.onConflict, file.transport == "blocks" ? QString() : QStringLiteral("rename"));
        }
        transports.sort();
        QCOMPARE(transports, (QStringList { "blocks", "session", "single" }));
    }

    // The process died while a.txt was being sent: before the request, in its body, or
    // after the service stored it but before the answer was written down. At the next
    // start the task looks for what it may have made (under the name it asked for, with
    // its bytes) before sending: the service ends with one item of it. A numbered sibling
    // of the same bytes is another file of the user's, never taken for this one.
    void uploadCutByACrashEndsWithOneItem_data()
    {
        QTest::addColumn<QString>("onService"); // name of what the service already holds
        QTest::addColumn<QByteArray>("heldBytes");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("cut before the request") << QString() << QByteArray() << false;
        QTest::newRow("stored, answer lost") << "a.txt" << QByteArray("contenu a") << true;
        QTest::newRow("numbered sibling, same bytes") << "a (2).txt" << QByteArray("contenu a") << false;
        QTest::newRow("name taken by other bytes") << "a.txt" << QByteArray("autre") << false;
        QTest::newRow("numbered look-alike") << "a (x).txt" << QByteArray("contenu a") << false;
    }
    void uploadCutByACrashEndsWithOneItem()
    {
        QFETCH(QString, onService);
        QFETCH(QByteArray, heldBytes);
        QFETCH(bool, adopted);
        const QString path = f->writeFile(QStringLiteral("a.txt"), "contenu a");
        if (!onService.isEmpty()) {
            // What the earlier run's request left on the service, sent from another file.
            const QString earlier = f->writeFile(QStringLiteral("earlier/a.txt"), heldBytes);
            UploadQueueCubit& first = f->startQueue();
            runTask(first.enqueue(QStringLiteral("d1"), earlier, QStringLiteral("p1"), std::nullopt, onService));
            QVERIFY(waitForStatus(onService, UploadStatus::completed));
            f->restart();
        }
        const qsizetype before = f->uploads->files().size();
        insertRow(QStringLiteral("t1"), QStringLiteral("a.txt"), path, 9, upload_state::running, std::nullopt, 0,
            QStringLiteral("rename"), 1);
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        QVERIFY(waitUntil([&] { return completions.size() == 1; }, 15000));
        const auto completion = completions.first().first().value<UploadCompletion>();
        QCOMPARE(f->uploads->files().size(), before + (adopted ? 0 : 1));
        QCOMPARE(completion.itemId, f->uploads->files().last().itemId);
        QCOMPARE(f->uploads->files().last().sha256Hex,
            QCryptographicHash::hash("contenu a", QCryptographicHash::Sha256).toHex());
    }

    // "Conserver les deux" for a file sent to that folder before: the service gets a
    // second copy, whatever the earlier task left in the queue. A first run never asks
    // the service for an earlier landing.
    void keepingBothOfAFileSentBeforeMakesASecondCopy()
    {
        const QString path = f->writeFile(QStringLiteral("b.txt"), "contenu b");
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        runTask(queue.enqueue(QStringLiteral("d1"), path, QStringLiteral("p1")));
        QVERIFY(waitUntil([&] { return completions.size() == 1; }));
        runTask(queue.enqueue(
            QStringLiteral("d1"), path, QStringLiteral("p1"), QStringLiteral("rename"), QStringLiteral("b.txt")));
        QVERIFY(waitUntil([&] { return completions.size() == 2; }));
        QCOMPARE(f->uploads->files().size(), 2);
        QCOMPARE(f->uploads->files().last().onConflict, QStringLiteral("rename"));
        QCOMPARE(completions.last().first().value<UploadCompletion>().itemId, f->uploads->files().last().itemId);
        QVERIFY(f->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:p/children")).isEmpty());
    }

    // Interrupted mid-session: the next start asks the service what it holds and sends
    // the rest.
    void restartResumesTheSession()
    {
        const QByteArray content = randomBytes(3'000'000, 9);
        const QString path = f->writeFile(QStringLiteral("r.bin"), content);
        const QString session = runTask(f->repository->createSession(
            QStringLiteral("d1"), QStringLiteral("r.bin"), std::nullopt, QStringLiteral("p1"), content.size()));
        f->uploads->sessions()[session].received = content.left(1'048'576);
        insertRow(QStringLiteral("t1"), QStringLiteral("r.bin"), path, content.size(), upload_state::running, session,
            1'048'576);
        f->startQueue();
        QVERIFY(waitForStatus(QStringLiteral("r.bin"), UploadStatus::completed));
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/uploads/:s")).size(), 1);
        const QList<RecordedRequest> slices = f->service.requestsTo("PUT", QStringLiteral("/api/v1/uploads/:s"));
        QCOMPARE(slices.first().header("content-range"), QByteArray("bytes 1048576-2097151/3000000"));
        QCOMPARE(f->uploads->files().first().content, content);
    }

    // A 410 on a slice opens a new session and sends again from 0, once.
    void expiredSessionIsReplacedOnce_data()
    {
        QTest::addColumn<int>("expiries");
        QTest::addColumn<bool>("done");
        QTest::newRow("one expiry") << 1 << true;
        QTest::newRow("two expiries") << 2 << false;
    }

    void expiredSessionIsReplacedOnce()
    {
        QFETCH(int, expiries);
        QFETCH(bool, done);
        f->announceSimplePathMax(1'000'000);
        const QByteArray content = randomBytes(2'500'000, 10);
        const QString path = f->writeFile(QStringLiteral("e.bin"), content);
        int slices = 0;
        int expired = 0;
        f->uploads->setSliceHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            if (++slices % 2 == 0 && expired < expiries) {
                ++expired;
                return FakeResponse::error(410, QStringLiteral("expiree"), QStringLiteral("UPLOAD_SESSION_EXPIRED"));
            }
            return std::nullopt;
        });
        f->startQueue();
        runTask(f->queue->enqueue(QStringLiteral("d1"), path, QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("e.bin"), done ? UploadStatus::completed : UploadStatus::failed));
        QCOMPARE(
            f->service.requestsTo("POST", QStringLiteral("/api/v1/drives/:d/items/:p/createUploadSession")).size(), 2);
        if (done)
            QCOMPARE(f->uploads->files().first().content, content);
        else
            QCOMPARE(
                taskNamed(QStringLiteral("e.bin"))->error.value_or(QString()), QStringLiteral("GoneFailure"));
    }

    void sizeLimitRefusesAtEnqueue()
    {
        f->service.on("GET", QStringLiteral("/api/v1/files/limits"),
            FakeResponse::data(QJsonObject { { QStringLiteral("imageMaxBytes"), 1000 } }));
        UploadQueueCubit& queue = f->startQueue();
        runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("photo.JPG"), randomBytes(1500, 1)),
            QStringLiteral("p1")));
        runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("exact.png"), randomBytes(1000, 1)),
            QStringLiteral("p1")));
        runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("notes.txt"), randomBytes(1500, 1)),
            QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("photo.JPG"), UploadStatus::failed));
        QCOMPARE(taskNamed(QStringLiteral("photo.JPG"))->error.value_or(QString()),
            QStringLiteral("Le fichier \"photo.JPG\" (1 Ko) dépasse la taille maximale autorisée pour sa catégorie "
                           "(1000 octets). Limite configurée par l'administrateur."));
        QVERIFY(waitForStatus(QStringLiteral("exact.png"), UploadStatus::completed));
        QVERIFY(waitForStatus(QStringLiteral("notes.txt"), UploadStatus::completed));
        // One request for the limits: the others were served from the cache.
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/files/limits")).size(), 1);
    }

    void frenchSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << 12LL << "12 octets";
        QTest::newRow("900 Ko") << 921'600LL << "900 Ko";
        QTest::newRow("1.5 Mo") << 1'572'864LL << "1.5 Mo";
        QTest::newRow("2 Go") << 2'147'483'648LL << "2 Go";
        QTest::newRow("1.5 Go") << 1'610'612'736LL << "1.5 Go";
    }

    void frenchSizes()
    {
        QFETCH(qint64, bytes);
        QTEST(frenchUploadSize(bytes), "text");
    }

    // A failed task keeps the Part's text for its failure; one whose folder or right to
    // write is gone leaves the queue without a word. The mirror is told either way.
    void failuresEndTheTask_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error"); // empty: the row is gone
        QTest::newRow("name conflict") << 409 << "NAME_CONFLICT" << upload_errors::nameConflictText;
        QTest::newRow("folder gone") << 404 << "ITEM_NOT_FOUND" << "";
        QTest::newRow("drive gone") << 404 << "DRIVE_NOT_FOUND" << "";
        QTest::newRow("no right") << 403 << "INSUFFICIENT_PERMISSIONS" << "";
        // The failure's text form, its kind alone: the service's words stay out of the row.
        QTest::newRow("server") << 500 << "" << "ServerFailure";
    }

    void failuresEndTheTask()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, error);
        f->uploads->setSmallUploadHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::error(status, code.isEmpty() ? QStringLiteral("boom") : code, code);
        });
        f->startQueue();
        QSignalSpy gaveUp(f->queue.get(), &UploadQueueCubit::gaveUp);
        const QString path = f->writeFile(QStringLiteral("x.txt"), "abc");
        runTask(f->queue->enqueue(QStringLiteral("d1"), path, QStringLiteral("p1")));
        // Told once, so that the mirror lets the file go and sends it again later.
        QVERIFY(waitUntil([&] { return !gaveUp.isEmpty(); }));
        if (error.isEmpty()) {
            QVERIFY(waitUntil([&] { return f->queue->state().isEmpty(); }));
            QVERIFY(runTask(f->store->loadAll()).empty());
        } else {
            QVERIFY(waitForStatus(QStringLiteral("x.txt"), UploadStatus::failed));
            QCOMPARE(taskNamed(QStringLiteral("x.txt"))->error, std::optional(error));
        }
        QCOMPARE(gaveUp.size(), 1);
        const UploadCompletion task = gaveUp.first().first().value<UploadCompletion>();
        QCOMPARE(task.localPath, QFileInfo(path).absoluteFilePath());
        QCOMPARE(task.itemId, std::nullopt);
    }

    // Cancelling aborts the request in flight; the runner goes on with the next task.
    void cancelAbortsTheRequestInFlight()
    {
        int smallUploads = 0;
        f->uploads->setSmallUploadHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            if (++smallUploads == 1)
                return FakeResponse::data(QJsonObject { { QStringLiteral("id"), QStringLiteral("late") } }, 201)
                    .withDelay(60'000);
            return std::nullopt;
        });
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        QSignalSpy gaveUp(&queue, &UploadQueueCubit::gaveUp);
        runTask(
            queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("slow.txt"), "abc"), QStringLiteral("p1")));
        QVERIFY(waitUntil([&] { return smallUploads == 1; }));
        runTask(
            queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("next.txt"), "def"), QStringLiteral("p1")));
        const QString slowId = taskNamed(QStringLiteral("slow.txt"))->id;
        runTask(queue.cancel(slowId));
        QVERIFY(waitForStatus(QStringLiteral("next.txt"), UploadStatus::completed, 10'000));
        QCOMPARE(taskNamed(QStringLiteral("slow.txt"))->status, UploadStatus::canceled);
        QVERIFY(waitUntil([&] { return completions.size() == 1; }));
        QCOMPARE(completions.first().first().value<UploadCompletion>().fileName, QStringLiteral("next.txt"));
        QVERIFY(gaveUp.isEmpty());
    }

    void retryRunsAFailedTaskAgain()
    {
        bool refuse = true;
        f->uploads->setSmallUploadHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            if (refuse)
                return FakeResponse::error(500, QStringLiteral("boom"));
            return std::nullopt;
        });
        f->startQueue();
        runTask(f->queue->enqueue(
            QStringLiteral("d1"), f->writeFile(QStringLiteral("y.txt"), "abc"), QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("y.txt"), UploadStatus::failed));
        refuse = false;
        runTask(f->queue->retryAllFailed());
        QVERIFY(waitForStatus(QStringLiteral("y.txt"), UploadStatus::completed));
        QVERIFY(!taskNamed(QStringLiteral("y.txt"))->error);
    }

    // The mirror sends a file again after a failure: the new task takes the place of the
    // failed one of the same file and folder; another folder's is left alone.
    void sendingAgainReplacesTheFailedTask()
    {
        const QString path = f->writeFile(QStringLiteral("z.txt"), "abc");
        insertRow(QStringLiteral("t-old"), QStringLiteral("z.txt"), path, 3, upload_state::failed);
        UploadQueueCompanion elsewhere = UploadQueueCompanion::insert({ .id = QStringLiteral("t-other"),
            .driveId = QStringLiteral("d1"),
            .parentId = QStringLiteral("p2"),
            .fileName = QStringLiteral("z.txt"),
            .localPath = path,
            .createdAt = f->clock.nowUtc() });
        elsewhere.state = upload_state::failed;
        runTask(f->store->enqueue(std::move(elsewhere)));
        f->startQueue();
        runTask(f->queue->enqueueReplacingFailed(QStringLiteral("d1"), path, QStringLiteral("p1"),
            QStringLiteral("rename"), QStringLiteral("z.txt")));
        QVERIFY(waitUntil([&] {
            const QList<UploadTask> tasks = f->queue->state();
            return std::any_of(tasks.cbegin(), tasks.cend(),
                [](const UploadTask& task) { return task.status == UploadStatus::completed; });
        }));
        QStringList states;
        for (const UploadTaskRow& row : runTask(f->store->loadAll()))
            states << (row.id == QStringLiteral("t-other") ? QStringLiteral("other ") : QStringLiteral("new ")) + row.state;
        states.sort();
        QCOMPARE(states, (QStringList { QStringLiteral("new done"), QStringLiteral("other failed") }));
    }

    // The service cannot be reached: the task fails with the failure's kind, the mirror
    // is told, and nothing is tried again by itself, even once the service is back; the
    // user's retry sends it.
    void unreachableServiceFailsTheTaskUntilRetried()
    {
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy gaveUp(&queue, &UploadQueueCubit::gaveUp);
        f->service.stopListening();
        runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("w.txt"), "abc"), QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("w.txt"), UploadStatus::failed));
        QCOMPARE(taskNamed(QStringLiteral("w.txt"))->error, std::optional(QStringLiteral("NetworkFailure")));
        QVERIFY(waitUntil([&] { return gaveUp.size() == 1 && !queue.isDraining(); }));

        QVERIFY(f->service.listenAgain());
        // Another file queued once the service is back goes alone.
        runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(QStringLiteral("v.txt"), "def"), QStringLiteral("p1")));
        QVERIFY(waitForStatus(QStringLiteral("v.txt"), UploadStatus::completed));
        QVERIFY(waitUntil([&] { return !queue.isDraining(); }));
        QCOMPARE(taskNamed(QStringLiteral("w.txt"))->status, UploadStatus::failed);
        QCOMPARE(f->uploads->files().size(), 1);

        runTask(queue.retry(taskNamed(QStringLiteral("w.txt"))->id));
        QVERIFY(waitForStatus(QStringLiteral("w.txt"), UploadStatus::completed));
        QVERIFY(!taskNamed(QStringLiteral("w.txt"))->error);
        QCOMPARE(f->uploads->files().size(), 2);
    }

    // Exactly one task uploads at a time, in the order they were queued, whatever their
    // files and names.
    void sendsOneTaskAtATimeInTurn()
    {
        f->service.setLatency(100);
        const QString twice = f->writeFile(QStringLiteral("a.txt"), "contenu a");
        struct Queued {
            QString path;
            std::optional<QString> mode;
            std::optional<QString> name;
        };
        const QList<Queued> files { { twice, std::nullopt, std::nullopt },
            { twice, std::nullopt, QStringLiteral("a-bis.txt") },
            { f->writeFile(QStringLiteral("b.txt"), "contenu b"), std::nullopt, std::nullopt },
            { f->writeFile(QStringLiteral("autre/b.txt"), "autre b"), QStringLiteral("rename"), QStringLiteral("B.txt") },
            { f->writeFile(QStringLiteral("c.txt"), "contenu c"), std::nullopt, std::nullopt },
            { f->writeFile(QStringLiteral("d.txt"), "contenu d"), std::nullopt, std::nullopt } };
        const QString route = QStringLiteral("/api/v1/drives/:d/items/:p/children/:name/content");
        QStringList arrived;
        int overlaps = 0;
        connect(&f->service, &FakeService::requestReceived, this, [&](const RecordedRequest& sent) {
            if (sent.method != "PUT" || !sent.path.endsWith(QLatin1String("/content")))
                return;
            arrived.append(sent.path.section(QLatin1Char('/'), -2, -2));
            for (const RecordedRequest& other : f->service.awaitingAnswer()) {
                if (other.method == "PUT" && other.path.endsWith(QLatin1String("/content")))
                    ++overlaps;
            }
        });
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        for (const Queued& file : files)
            runTask(queue.enqueue(QStringLiteral("d1"), file.path, QStringLiteral("p1"), file.mode, file.name));
        QVERIFY(waitUntil([&] { return completions.size() == files.size(); }, 20000));

        QCOMPARE(overlaps, 0);
        QCOMPARE(arrived,
            (QStringList { QStringLiteral("a.txt"), QStringLiteral("a-bis.txt"), QStringLiteral("b.txt"),
                QStringLiteral("B.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt") }));
        QCOMPARE(f->uploads->files().size(), files.size());
    }

    // The tasks behind the one on its way are only queued in the table: a kill now leaves
    // no record of a run for them, so after the restart none of them looks for (and
    // takes) an item of the same name and bytes that another task made, where the user
    // asked for one more copy.
    void tasksBehindTheSendHoldNoRecordOfARun()
    {
        f->service.setLatency(400);
        UploadQueueCubit& queue = f->startQueue();
        QSignalSpy completions(&queue, &UploadQueueCubit::completed);
        constexpr int files = 5;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i);
            runTask(queue.enqueue(QStringLiteral("d1"), f->writeFile(name, name.toUtf8()), QStringLiteral("p1"),
                QStringLiteral("rename")));
        }
        QVERIFY(waitUntil([&] { return !f->service.awaitingAnswer().isEmpty(); }));
        int run = 0;
        for (const UploadTaskRow& row : runTask(f->store->loadAll())) {
            if (row.attempts == 0) {
                QCOMPARE(row.state, upload_state::queued);
                continue;
            }
            ++run;
            QCOMPARE(row.attempts, 1);
            QCOMPARE(row.state, upload_state::running);
        }
        QCOMPARE(run, 1);
        QVERIFY(waitUntil([&] { return completions.size() == files; }, 20000));
    }

    // The user agreed to drop every queued upload (the local data purge empties the
    // table while the queue runs): at most the one already on its way reaches the
    // service; none of the others is sent afterwards.
    void purgedUploadsAreNotSent()
    {
        f->service.setLatency(300);
        UploadQueueCubit& queue = f->startQueue();
        const QString route = QStringLiteral("/api/v1/drives/:d/items/:p/children/:name/content");
        bool purged = false;
        int sentAfterPurge = 0;
        connect(&f->service, &FakeService::requestReceived, this, [&](const RecordedRequest& sent) {
            if (purged && sent.method == "PUT" && sent.path.endsWith(QLatin1String("/content")))
                ++sentAfterPurge;
        });
        std::vector<UploadRequest> files;
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("p%1.txt").arg(i);
            files.push_back(UploadRequest { QStringLiteral("d1"), f->writeFile(name, name.toUtf8()), QStringLiteral("p1"),
                std::nullopt, std::nullopt });
        }
        runTask(queue.enqueueAll(std::move(files)));
        QVERIFY(waitUntil([&] { return !f->service.awaitingAnswer().isEmpty(); }));
        purged = true;
        LocalDataStore data(*f->database);
        const std::optional<qint64> deleted = runTask(data.emptyAll([](const UnsentLocalWorkCounts&) { return true; }));
        QVERIFY(deleted && *deleted > 0);
        QVERIFY(waitUntil([&] { return !queue.isDraining() && f->service.awaitingAnswer().isEmpty(); }, 20000));
        QVERIFY2(sentAfterPurge <= 1, qPrintable(QStringLiteral("%1 sent after the purge").arg(sentAfterPurge)));
        QVERIFY(f->uploads->files().size() < 12);
        QVERIFY(runTask(f->store->loadAll()).empty());
    }

    void missingFileIsNotQueued()
    {
        f->startQueue();
        QVERIFY_THROWS_EXCEPTION(LocalFileError,
            runTask(f->queue->enqueue(
                QStringLiteral("d1"), f->dir.filePath(QStringLiteral("none")), QStringLiteral("p1"))));
        QVERIFY(runTask(f->store->loadAll()).empty());
    }
};

KORVANE_TEST(UploadQueueCubitTest)
#include "upload_queue_cubit_test.moc"
