/*
 * Runs uploads of temporary files through single-request, session and block transports, then
 * compares what the service recorded and stored with the bytes on disk. A test writes a file
 * through the fixture, may install a hook or route that alters the service's answer, and waits for
 * the upload with runTask. It then reads the recorded requests, whose order matters, and the
 * stored files. Session tests call createSession before uploadChunks when slices are to be sent,
 * since the returned session id addresses them. The fixture is the state shared by helpers and
 * test functions.
 */
#include "features/upload/domain/file_changed_error.h"
#include "features/upload/domain/finalize_missing_item_id_exception.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "upload_fixture.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The transports of UploadRepositoryImpl against the fake service.
class UploadTransportsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<UploadFixture> f;

    // Gives the ranges in the order the requests arrived, so a comparison with a fixed list checks
    // the number of slices, their bounds and their sequence at once. A PUT without the header
    // would still add an entry and so break the comparison.
    QList<QByteArray> contentRanges() const
    {
        QList<QByteArray> ranges;
        for (const RecordedRequest& r : f->service.requests()) {
            if (r.method == "PUT" && r.path.startsWith(QStringLiteral("/api/v1/uploads/")))
                ranges.append(r.header("content-range"));
        }
        return ranges;
    }

    // Counts by path prefix, so a short prefix takes in the longer routes below it. Passing an
    // earlier size of the request list as from leaves out the traffic that came before it.
    int requestCount(const QByteArray& method, const QString& prefix, qsizetype from = 0) const
    {
        int count = 0;
        const QList<RecordedRequest>& requests = f->service.requests();
        for (qsizetype i = from; i < requests.size(); ++i)
            count += requests[i].method == method && requests[i].path.startsWith(prefix) ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so requests,
    // stored files and hooks never carry over from one case to the next. If the start fails, the
    // test function itself is not run.
    void init()
    {
        f = std::make_unique<UploadFixture>();
        QVERIFY(f->start());
    }
    // Hooks capture locals of the test function by reference. Dropping the fixture here, before
    // the next case builds its own, keeps such a hook from serving a later case.
    void cleanup() { f.reset(); }

    void singleRequestEncodesTheNameAndSendsTheConflictMode()
    {
        const QByteArray content = randomBytes(70'000, 1);
        const QString path = f->writeFile(QStringLiteral("a.bin"), content);
        QList<qint64> progress;
        const QString itemId = runTask(f->repository->uploadSmall(QStringLiteral("d1"), path,
            QStringLiteral("text/plain"), QStringLiteral("notes #1 v2.txt"), QStringLiteral("rename"),
            [&](qint64 done, qint64) { progress.append(done); }, QStringLiteral("p1"), {}));
        const RecordedRequest request = f->service.lastRequest();
        // The undecoded path is compared because the escapes are the point: a space becomes %20
        // and # becomes %23. A bare # would start a URL fragment and cut the name off after "notes
        // ".
        QVERIFY(request.rawPath.endsWith("/children/notes%20%231%20v2.txt/content"));
        QCOMPARE(request.queryItem(QStringLiteral("onConflict")), QStringLiteral("rename"));
        QCOMPARE(request.header("content-type"), QByteArray("text/plain"));
        QCOMPARE(f->uploads->files().size(), 1);
        QCOMPARE(f->uploads->files().first().itemId, itemId);
        QCOMPARE(f->uploads->files().first().content, content);
        // Checked before last(), which must not be called on an empty list. The final report has
        // to equal the full 70,000 bytes; the number of reports in between is left open.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 70'000);
    }

    // A service that announces one more page at every answer does not keep the search
    // for an upload that landed going: it stops, having found nothing.
    void theSearchForALandedUploadStopsOnAnEndlessListing()
    {
        int listings = 0;
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:p/children"), [&listings](const RecordedRequest&) {
            ++listings;
            // Differs from the wanted file in both name and hash, so the search cannot end early
            // on a match and only its page bound can stop it.
            const QJsonObject other { { "id", "x" }, { "name", "autre.txt" }, { "contentHash", "00" } };
            // Past twice the bound, a loop that never stops is told the listing ended.
            const int totalPages = listings > 2 * UploadRepositoryImpl::kMaxLandedPages ? 1 : 1'000'000;
            return FakeResponse::json(200,
                QJsonObject { { "data", QJsonArray { other } },
                    { "pagination", QJsonObject { { "page", 1 }, { "totalPages", totalPages } } } });
        });
        const std::optional<QString> found = runTask(f->repository->findLanded(
            QStringLiteral("d1"), QStringLiteral("p1"), QStringLiteral("notes.txt"), QString(64, QLatin1Char('a'))));
        QCOMPARE(found, std::nullopt);
        // The exact count pins the bound: stopping one page early or late fails here. A search
        // without a bound fails here too instead of hanging, because the handler above ends the
        // listing after twice that many pages.
        QCOMPARE(listings, UploadRepositoryImpl::kMaxLandedPages);
    }

    void singleRequestWithoutIdFails()
    {
        const QString path = f->writeFile(QStringLiteral("a.txt"), "abc");
        // A success status with an empty data object: the upload is accepted, yet there is no id
        // to hand back to the caller.
        f->uploads->setSmallUploadHook([](const RecordedRequest&) { return FakeResponse::data(QJsonObject {}, 201); });
        try {
            runTask(f->repository->uploadSmall(QStringLiteral("d1"), path, QStringLiteral("text/plain"),
                QStringLiteral("a.txt"), std::nullopt, {}, QStringLiteral("p1"), {}));
            // Reached only when the upload returns normally. The catch below accepts a broad
            // exception type, so the message text is what ties the failure to the missing id.
            QFAIL("no error");
        } catch (const std::exception& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("uploadSmall : id absent de la reponse")));
        }
    }

    void sessionSendsSlicesWithTheirRanges()
    {
        // 2,621,440 bytes are two and a half slices of 1,048,576, so the last slice is a short one
        // of 524,288 bytes. Range ends are inclusive, which is why the last one is 2621439 and not
        // the total.
        const QByteArray content = randomBytes(2'621'440, 2);
        const QString path = f->writeFile(QStringLiteral("b.bin"), content);
        const QString session = runTask(f->repository->createSession(
            QStringLiteral("d1"), QStringLiteral("b.bin"), std::nullopt, QStringLiteral("p1"), content.size()));
        QVERIFY(!session.isEmpty());
        const std::optional<QString> itemId
            = runTask(f->repository->uploadChunks(path, {}, session, 0, content.size(), {}));
        QCOMPARE(contentRanges(),
            (QList<QByteArray> {
                "bytes 0-1048575/2621440", "bytes 1048576-2097151/2621440", "bytes 2097152-2621439/2621440" }));
        QVERIFY(itemId.has_value());
        QCOMPARE(f->uploads->files().first().content, content);
    }

    void startOffsetAtTheEndSendsNothing()
    {
        // The start offset equals the total of 1000, so no byte is left to send. The session "s"
        // is never created, which does not matter because no request goes out, and with no answer
        // to read there is no item id either.
        const QString path = f->writeFile(QStringLiteral("c.bin"), randomBytes(1000, 3));
        const std::optional<QString> itemId
            = runTask(f->repository->uploadChunks(path, {}, QStringLiteral("s"), 1000, 1000, {}));
        QVERIFY(!itemId);
        QVERIFY(contentRanges().isEmpty());
    }

    // A service that kept less than a slice is sent the rest from where it stopped,
    // never the next slice under a wrong range.
    void shortAcknowledgementRealignsTheNextSlice()
    {
        const QByteArray content = randomBytes(2'000'000, 4);
        const QString path = f->writeFile(QStringLiteral("d.bin"), content);
        const QString session = runTask(f->repository->createSession(
            QStringLiteral("d1"), QStringLiteral("d.bin"), std::nullopt, QStringLiteral("p1"), content.size()));
        // Makes the hook act on the first slice only. Later slices return nullopt, which leaves
        // the answer to the fixture's normal handling, so the upload can complete.
        bool cut = false;
        f->uploads->setSliceHook([&](const RecordedRequest& r) -> std::optional<FakeResponse> {
            if (cut)
                return std::nullopt;
            // The stored bytes are cut to match the count in the answer. If only the answer said
            // 1000, the service would hold more than it admits and the content check at the end
            // would no longer test the realignment.
            cut = true;
            // Keeps only the first 1,000 bytes of the first slice.
            f->uploads->sessions()[r.params.value(QStringLiteral("s"))].received = r.body.left(1000);
            return FakeResponse::json(200, QJsonObject { { QStringLiteral("bytesReceived"), 1000 } });
        });
        runTask(f->repository->uploadChunks(path, {}, session, 0, content.size(), {}));
        // The second slice starts at the acknowledged 1000 and is again full size: 1000 +
        // 1,048,576 - 1 = 1049575. The third takes what remains, from 1049576 to 1999999.
        QCOMPARE(contentRanges(),
            (QList<QByteArray> {
                "bytes 0-1048575/2000000", "bytes 1000-1049575/2000000", "bytes 1049576-1999999/2000000" }));
        QCOMPARE(f->uploads->files().first().content, content);
    }

    // The expected values go with a last sent byte of 99. Where the body has no bytesReceived, the
    // count falls back to 99 + 1 = 100. Completion goes with status 201, and the id may come
    // either as itemId or inside an item object.
    void sliceAnswersAreRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<QString>("itemId");
        QTest::newRow("200 without bytesReceived") << 200 << QByteArray("{}") << false << 100LL << QString();
        QTest::newRow("201 with item object")
            << 201 << QByteArray(R"({"bytesReceived":100,"item":{"id":"i1"}})") << true << 100LL << "i1";
        QTest::newRow("201 with itemId") << 201 << QByteArray(R"({"itemId":"i2"})") << true << 100LL << "i2";
    }

    void sliceAnswersAreRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const ChunkUploadResult result
            = ChunkUploadResult::fromJson(status, QJsonDocument::fromJson(body).object(), 99);
        QTEST(result.completed, "completed");
        QTEST(result.bytesReceived, "received");
        // Fetched by hand rather than compared with QTEST because the result holds an optional. A
        // missing id is turned into an empty string to match the first row.
        QFETCH(QString, itemId);
        QCOMPARE(result.itemId.value_or(QString()), itemId);
    }

    // The count arrives as the JSON string "12" instead of a number. It is not converted, and the
    // call gives 0 rather than failing.
    void receivedBytesOfAnOddAnswerIsZero()
    {
        f->service.on("GET", QStringLiteral("/api/v1/uploads/:s"),
            FakeResponse::data(QJsonObject { { QStringLiteral("bytesReceived"), QStringLiteral("12") } }));
        QCOMPARE(runTask(f->repository->getReceivedBytes(QStringLiteral("s1"))), 0);
    }

    // 24 MiB of zeros: three identical blocks, asked about once, sent once; a second
    // upload of the same file sends none.
    void blocksSendOnlyWhatIsMissing()
    {
        const QByteArray content(24 * 1024 * 1024, '\0');
        const QString path = f->writeFile(QStringLiteral("zeros.bin"), content);
        const QString itemId = runTask(
            f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("application/octet-stream"),
                QStringLiteral("zeros.bin"), {}, QStringLiteral("p1"), std::nullopt, {}));
        QCOMPARE(requestCount("POST", QStringLiteral("/api/v1/blocks/check")), 1);
        QCOMPARE(f->service.requestsTo("POST", QStringLiteral("/api/v1/blocks/check"))
                     .first()
                     .jsonObject()
                     .value(QStringLiteral("hashes"))
                     .toArray()
                     .size(),
            1);
        const RecordedRequest finalize = f->service.lastRequest();
        // Compared as raw bytes, since a parsed QJsonObject keeps its keys sorted and could not
        // show the order in which they were sent.
        QCOMPARE(finalize.path, QStringLiteral("/api/v1/blocks/finalize"));
        // The keys in the order the service expects.
        QVERIFY(finalize.body.startsWith(R"({"driveId":"d1","parentId":"p1","name":"zeros.bin","mimeType":)"));
        QVERIFY(finalize.body.contains(R"("totalSize":25165824,"orderedHashes":[)"));
        // The check request lists distinct hashes, but finalize needs one entry per block in file
        // order, repeats included, for the service to rebuild the content: one hash asked about,
        // three listed here.
        const QJsonArray hashes = finalize.jsonObject().value(QStringLiteral("orderedHashes")).toArray();
        QCOMPARE(hashes.size(), 3);
        QCOMPARE(hashes[0], hashes[2]);
        // The prefix also matches the check and finalize calls, so those two are taken off to
        // leave the requests that carry a block.
        const int blockPuts = requestCount("POST", QStringLiteral("/api/v1/blocks/")) - 2;
        QCOMPARE(blockPuts, 1);
        QCOMPARE(f->uploads->files().last().itemId, itemId);
        QCOMPARE(f->uploads->files().last().content, content);

        // Marks where the second upload's traffic begins, so the first upload's requests are not
        // counted again.
        const qsizetype before = f->service.requests().size();
        runTask(f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("application/octet-stream"),
            QStringLiteral("zeros.bin"), {}, QStringLiteral("p1"), std::nullopt, {}));
        QCOMPARE(requestCount("POST", QStringLiteral("/api/v1/blocks/"), before), 2); // check and finalize
    }

    // The finalize call carries no conflict mode; "keep both" is settled by choosing a
    // name the parent does not hold, listed just before it.
    void blockFinalizeNameFollowsTheConflictMode_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("listings");
        QTest::newRow("no mode") << QStringList { "big.bin" } << QString() << "big.bin" << 0;
        QTest::newRow("replace") << QStringList { "big.bin" } << "replace" << "big.bin" << 0;
        QTest::newRow("rename, name free") << QStringList { "other.bin" } << "rename" << "big.bin" << 1;
        QTest::newRow("rename, name taken") << QStringList { "big.bin" } << "rename" << "big (1).bin" << 1;
        QTest::newRow("rename, first numbers taken")
            << QStringList { "big.bin", "big (1).bin", "big (2).bin" } << "rename" << "big (3).bin" << 1;
    }

    void blockFinalizeNameFollowsTheConflictMode()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QFETCH(int, listings);
        // A one-byte file is enough to put the existing names in place, because only the names in
        // the folder matter. These uploads pass no conflict mode, so they keep the names given.
        const QString other = f->writeFile(QStringLiteral("small.bin"), "x");
        for (const QString& name : existing) {
            runTask(f->repository->uploadBlocks(QStringLiteral("d1"), other, QStringLiteral("x"), name, {},
                QStringLiteral("p1"), std::nullopt, {}));
        }
        // The same name in another folder does not count.
        runTask(f->repository->uploadBlocks(QStringLiteral("d1"), other, QStringLiteral("x"),
            QStringLiteral("big (1).bin"), {}, QStringLiteral("p2"), std::nullopt, {}));
        // Read after the names are in place, so that only listings made by the upload under test
        // are counted.
        const int listingsBefore = f->childListings;
        const QString path = f->writeFile(QStringLiteral("big.bin"), randomBytes(5 * 1024 * 1024, 3));
        // An empty mode column stands for no mode at all, which is passed as nullopt and not as an
        // empty string.
        const std::optional<QString> onConflict = mode.isEmpty() ? std::nullopt : std::optional<QString>(mode);
        runTask(f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("application/octet-stream"),
            QStringLiteral("big.bin"), {}, QStringLiteral("p1"), onConflict, {}));
        const RecordedRequest finalize = f->service.lastRequest();
        QCOMPARE(finalize.path, QStringLiteral("/api/v1/blocks/finalize"));
        // Together with the name check below, this shows that the mode does not travel in the
        // query: the outcome is carried by the name alone.
        QCOMPARE(finalize.rawQuery, QByteArray());
        QCOMPARE(finalize.jsonObject().value(QStringLiteral("name")).toString(), expected);
        QCOMPARE(f->uploads->files().last().name, expected);
        QCOMPARE(f->childListings - listingsBefore, listings);
    }

    void blockUploadKeepingBothWithoutAListingFails()
    {
        // Built directly with nothing but the remote, so it has no way to list the parent. Asked
        // to keep both, it must throw rather than finalize under a name that may be taken, and no
        // file may be stored.
        BlockUploadStrategy unlisted(*f->blockRemote);
        const QString path = f->writeFile(QStringLiteral("big.bin"), randomBytes(5 * 1024 * 1024, 4));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            runTask(unlisted.upload(QStringLiteral("d1"), path, QStringLiteral("x"), QStringLiteral("big.bin"), {},
                QStringLiteral("p1"), QStringLiteral("rename"), {})));
        QVERIFY(f->uploads->files().isEmpty());
    }

    // An empty file has no content to cut into blocks, yet finalize still gets a list of one hash,
    // kEmptyBlockHash. That block must be present on the service as well, hence the second check.
    void emptyFileFinalizesTheEmptyBlock()
    {
        const QString path = f->writeFile(QStringLiteral("empty"), {});
        runTask(f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("application/octet-stream"),
            QStringLiteral("empty"), {}, QStringLiteral("p1"), std::nullopt, {}));
        const QJsonArray hashes
            = f->service.lastRequest().jsonObject().value(QStringLiteral("orderedHashes")).toArray();
        QCOMPARE(hashes, QJsonArray { BlockUploadStrategy::kEmptyBlockHash });
        QVERIFY(f->uploads->blocks().contains(BlockUploadStrategy::kEmptyBlockHash));
    }

    void finalizeWithoutItemIdFails()
    {
        const QString path = f->writeFile(QStringLiteral("empty"), {});
        // Replaces the finalize route with a success answer that has no item id. The typed
        // exception lets a caller tell this case from other failures.
        f->service.on("POST", QStringLiteral("/api/v1/blocks/finalize"), FakeResponse::data(QJsonObject {}));
        QVERIFY_THROWS_EXCEPTION(FinalizeMissingItemIdException,
            runTask(f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("x"),
                QStringLiteral("empty"), {}, QStringLiteral("p1"), std::nullopt, {})));
    }

    // A file rewritten between hashing and sending is not sent as a mix of versions, even
    // when the rewrite left its size and time as they were (the block read again is
    // checked against what was read when it was hashed).
    void fileChangedAfterHashingFailsTheBlockUpload_data()
    {
        QTest::addColumn<bool>("timeKept");
        QTest::newRow("new time") << false;
        QTest::newRow("same size and time") << true;
    }
    void fileChangedAfterHashingFailsTheBlockUpload()
    {
        QFETCH(bool, timeKept);
        const QByteArray content = randomBytes(6 * 1024 * 1024, 5);
        const QString path = f->writeFile(QStringLiteral("big.bin"), content);
        // Taken before the upload starts, so the hook can put this time back after its rewrite.
        const QDateTime written = QFileInfo(path).lastModified();
        // The check request comes after the hashes are computed and before a block is sent, so
        // rewriting the file here lands exactly between the two reads. Returning nullopt lets the
        // check be answered as usual.
        f->uploads->setCheckHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            QByteArray changed = content;
            // XOR with a non-zero value always changes the byte, whatever the random content
            // holds, and the size stays the same in both rows.
            changed[10] = char(changed[10] ^ 0x55);
            f->writeFile(QStringLiteral("big.bin"), changed);
            if (timeKept) {
                // Writing the file moves its modification time, so it is set back afterwards.
                // setFileTime needs an open file.
                QFile file(path);
                if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(written, QFileDevice::FileModificationTime))
                    qWarning("time not set back");
            }
            return std::nullopt;
        });
        QVERIFY_THROWS_EXCEPTION(FileChangedError,
            runTask(f->repository->uploadBlocks(QStringLiteral("d1"), path, QStringLiteral("x"),
                QStringLiteral("big.bin"), {}, QStringLiteral("p1"), std::nullopt, {})));
        QVERIFY(f->uploads->files().isEmpty());
    }

    void fileShrunkBeforeItsSlicesFailsTheSession()
    {
        const QByteArray content = randomBytes(2'000'000, 6);
        const QString path = f->writeFile(QStringLiteral("s.bin"), content);
        const QString session = runTask(f->repository->createSession(
            QStringLiteral("d1"), QStringLiteral("s.bin"), std::nullopt, QStringLiteral("p1"), content.size()));
        // The file is cut to 1,500,000 bytes when the first slice arrives, while the upload was
        // started for 2,000,000. The slice starting at 1,048,576 should hold 951,424 bytes but
        // only 451,424 are left, so the upload must fail instead of sending a short slice.
        f->uploads->setSliceHook([&](const RecordedRequest&) -> std::optional<FakeResponse> {
            f->writeFile(QStringLiteral("s.bin"), content.left(1'500'000));
            return std::nullopt;
        });
        QVERIFY_THROWS_EXCEPTION(
            FileChangedError, runTask(f->repository->uploadChunks(path, {}, session, 0, content.size(), {})));
        QVERIFY(f->uploads->files().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included after
// it. Without that the meta-object is missing, and Qt Test finds the test functions, which are
// private slots, through it.
KORVANE_TEST(UploadTransportsTest)
#include "upload_transports_test.moc"
