/*
 * Checks listings, single items, changes, uploads and downloads of the data source over HTTP: the
 * requests it sends, how it reads the answers and which exception a bad one ends in. Each slot
 * starts from a fresh fixture, registers an answer for a route, runs the task with runTask, then
 * looks at the returned value, the recorded requests or the file on disk. A slot ending in _data
 * supplies the rows for the slot it is named after, and the two agree on column names and types.
 * Answers must be registered before the call that needs them.
 */
#include "files_fixture.h"
#include "services/network/invalid_response_error.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// What an earlier, cut download left: nothing when existing is empty.
static bool writePartial(const QString& target, const QByteArray& existing)
{
    // No file is created in this case, so the download starts without a target rather than with an
    // empty one.
    if (existing.isEmpty())
        return true;
    QFile file(target);
    // The size check catches a short write. Leaving the function destroys the QFile, which flushes
    // and closes it before the caller starts the download.
    return file.open(QIODevice::WriteOnly) && file.write(existing) == existing.size();
}

class FilesRemoteDatasourceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;

private Q_SLOTS:
    // Called before each data row as well as before each plain test, so every row has its own
    // service with no routes or requests left from another.
    void init()
    {
        f = std::make_unique<FilesFixture>();
        QVERIFY(f->start());
    }
    // Qt Test calls this after each row, failed or not, so the client and the service are gone
    // before init() builds the next pair.
    void cleanup() { f.reset(); }

    void listing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<qint64>("total");
        const QByteArray a = R"({"id":"a"})";
        const QByteArray b = R"({"id":"b"})";
        // Without pagination the total falls back to the number of entries received, and no
        // further page is announced.
        QTest::newRow("data array, no pagination") << "{\"data\":[" + a + "," + b + "]}" << 2 << false << 2LL;
        // The total comes from totalElements, 250, and not from the single item in this page. Page
        // 1 is below 3, so more pages follow.
        QTest::newRow("items object, page 1 of 3")
            << "{\"data\":{\"items\":[" + a + "]},\"pagination\":{\"page\":1,\"totalPages\":3,\"totalElements\":250}}"
            << 1 << true << 250LL;
        QTest::newRow("page 3 of 3") << "{\"data\":[" + a
                + "],\"pagination\":{\"page\":3,\"totalPages\":3,\"totalElements\":250}}"
                                     << 1 << false << 250LL;
        // This row and the next agree with a missing totalPages being taken as 1: page 1 is then
        // the last one, while page 0 still has a page after it.
        QTest::newRow("no totalPages") << "{\"data\":[" + a + "],\"pagination\":{\"page\":1}}" << 1 << false << 1LL;
        QTest::newRow("page 0 without totalPages")
            << "{\"data\":[" + a + "],\"pagination\":{\"page\":0}}" << 1 << true << 1LL;
        // Only a pagination beside data counts. If this one were read, page 1 of 9 would set
        // hasMore.
        QTest::newRow("pagination inside data is ignored")
            << "{\"data\":{\"items\":[" + a + "],\"pagination\":{\"page\":1,\"totalPages\":9}}}" << 1 << false << 1LL;
        // The total counts the entries left out, so that no refresh takes them as gone.
        QTest::newRow("non-object entries left out") << "{\"data\":[1,\"x\"," + a + ",null]}" << 1 << false << 4LL;
    }

    void listing()
    {
        QFETCH(QByteArray, body);
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/children"),
            FakeResponse::raw(200, body, "application/json"));
        // Page 2 is requested whatever page the body reports, so hasMore has to come from the
        // answer: "page 3 of 3" expects false, although the requested 2 is below 3.
        const ChildrenPage page
            = runTask(f->remote->listReadableChildren(QStringLiteral("d1"), QStringLiteral("f1"), 2, 200));
        // QTEST compares with the named column of the current row, which is why that column needs
        // no QFETCH. The cast matches the column's int type.
        QTEST(int(page.items.size()), "count");
        QTEST(page.hasMore, "hasMore");
        QTEST(page.total, "total");
        const RecordedRequest request = f->service.lastRequest();
        QCOMPARE(request.queryItem(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(request.queryItem(QStringLiteral("size")), QStringLiteral("200"));
    }

    void identifiersStayOneSegment()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i"),
            FakeResponse::data(itemJson(QStringLiteral("x"), QStringLiteral("n"))));
        // Sent raw, the slashes would add path segments and the question mark would start a query.
        // The service must see the whole text as the one value of :i.
        runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral("../a/b?c")));
        QCOMPARE(f->service.lastRequest().params.value(QStringLiteral("i")), QStringLiteral("../a/b?c"));
        // Percent-encoding does not help here, since dots are left as they are and a ".." segment
        // climbs one level in a URL. Such an id must be refused.
        QVERIFY_THROWS_EXCEPTION(
            ValidationFailure, runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral(".."))));
    }

    // A folder whose listing cannot be read is not an empty folder.
    void foreignListingsAreErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // Well-formed JSON, but with no list to read: taking it as zero children would make the
        // folder look empty.
        QTest::newRow("data neither list nor items")
            << QByteArray(R"({"data":{"x":1}})") << QByteArray("application/json");
        // The status is 200, so only the content shows that the answer does not come from the
        // service.
        QTest::newRow("captive portal page")
            << QByteArray("<html><body>Connexion au Wi-Fi</body></html>") << QByteArray("text/html");
        // The first entry is complete, yet the listing must not be returned with that entry alone.
        QTest::newRow("cut short") << QByteArray(R"({"data":[{"id":"a"},)") << QByteArray("application/json");
        // 1e300 is a valid JSON number that no 64-bit integer can hold, and converting such a
        // double to an integer is undefined in C++. The next row covers the negative end.
        QTest::newRow("page count beyond 64 bits")
            << QByteArray(R"({"data":[{"id":"a"}],"pagination":{"page":1,"totalPages":1e300}})")
            << QByteArray("application/json");
        QTest::newRow("total beyond 64 bits")
            << QByteArray(R"({"data":[{"id":"a"}],"pagination":{"page":1,"totalElements":-1e300}})")
            << QByteArray("application/json");
    }
    void foreignListingsAreErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        f->service.on(
            "GET", QStringLiteral("/api/v1/drives/:d/items/:i/children"), FakeResponse::raw(200, body, contentType));
        // Any standard exception will do: what counts is that no page is returned, whatever the
        // kind of error.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, runTask(f->remote->listChildren(QStringLiteral("d1"), QStringLiteral("f1"), 1, 200)));
    }

    void singleItemWithAndWithoutEnvelope()
    {
        const QJsonObject item = itemJson(QStringLiteral("x"), QStringLiteral("n"));
        // The answers are given in order: the first call gets the item inside "data", the second
        // gets the same item at the top level.
        f->service.onSequence("GET", QStringLiteral("/api/v1/drives/:d/items/:i"),
            { FakeResponse::data(item), FakeResponse::json(200, item) });
        const DriveItemDto wrapped = runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral("x")));
        const DriveItemDto bare = runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral("x")));
        QCOMPARE(wrapped, bare);
        // Two items left blank would also be equal, so one field is compared with the value sent.
        QCOMPARE(wrapped.name, QStringLiteral("n"));
    }

    void emptyBodyIsNotAFailure()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i"), FakeResponse::noContent());
        // An item was expected, so an answer without content ends in InvalidResponseError. QFAIL
        // catches the case where the call returns normally.
        try {
            runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral("x")));
            QFAIL("no error");
        } catch (const InvalidResponseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Reponse vide"));
        }
    }

    void statusesBecomeFailures()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i"), FakeResponse::error(404, "gone"));
        QVERIFY_THROWS_EXCEPTION(
            NotFoundFailure, runTask(f->remote->getItem(QStringLiteral("d1"), QStringLiteral("x"))));
        // The path is the same as above but the method differs, so this adds a second route beside
        // the 404 one.
        f->service.on("DELETE", QStringLiteral("/api/v1/drives/:d/items/:i"), FakeResponse::error(403, "no"));
        QVERIFY_THROWS_EXCEPTION(
            ForbiddenFailure, runTask(f->remote->deleteItem(QStringLiteral("d1"), QStringLiteral("x"))));
    }

    // The operation number selects the case in the switch of requestBodies(); a new row needs a
    // case there. The item x is the parent in the folder and shortcut rows, so it appears in the
    // path and not in the body.
    void requestBodies_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("rename") << 0 << QByteArray("PATCH") << "/api/v1/drives/d1/items/x"
                                << QJsonObject { { "name", "new" } };
        QTest::newRow("move") << 1 << QByteArray("PATCH") << "/api/v1/drives/d1/items/x"
                              << QJsonObject { { "parentId", "p2" } };
        // The PATCH still goes out, with an empty object: an argument that is not given is left
        // out of the body and not sent as null.
        QTest::newRow("neither") << 2 << QByteArray("PATCH") << "/api/v1/drives/d1/items/x" << QJsonObject {};
        // The same goes for a copy: without a name, newName is absent.
        QTest::newRow("copy without name")
            << 3 << QByteArray("POST") << "/api/v1/drives/d1/items/x/copy" << QJsonObject { { "parentId", "p2" } };
        QTest::newRow("copy with name") << 4 << QByteArray("POST") << "/api/v1/drives/d1/items/x/copy"
                                        << QJsonObject { { "parentId", "p2" }, { "newName", "c" } };
        QTest::newRow("folder") << 5 << QByteArray("POST") << "/api/v1/drives/d1/items/x/children"
                                << QJsonObject { { "name", "F" }, { "type", "FOLDER" } };
        QTest::newRow("shortcut") << 6 << QByteArray("POST") << "/api/v1/drives/d1/items/x/shortcuts"
                                  << QJsonObject { { "name", "s (raccourci)" }, { "targetItemId", "t" } };
    }

    void requestBodies()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // One route takes every method and path under /api/v1, so a wrong one shows up in the
        // comparisons at the end. The answer is a full item, so that reading it back does not
        // fail.
        f->service.on(
            "*", QStringLiteral("/api/v1/*"), FakeResponse::data(itemJson(QStringLiteral("x"), QStringLiteral("n"))));
        const QString d = QStringLiteral("d1");
        const QString x = QStringLiteral("x");
        switch (operation) {
        case 0:
            runTask(f->remote->patchItem(d, x, QStringLiteral("new")));
            break;
        case 1:
            // The name comes before the parent, so a move without renaming has to pass nullopt in
            // its place.
            runTask(f->remote->patchItem(d, x, std::nullopt, QStringLiteral("p2")));
            break;
        case 2:
            runTask(f->remote->patchItem(d, x));
            break;
        case 3:
            runTask(f->remote->copyItem(d, x, std::nullopt, QStringLiteral("p2")));
            break;
        case 4:
            runTask(f->remote->copyItem(d, x, QStringLiteral("c"), QStringLiteral("p2")));
            break;
        case 5:
            runTask(f->remote->createFolder(d, QStringLiteral("F"), x));
            break;
        case 6:
            runTask(f->remote->createShortcut(d, QStringLiteral("s (raccourci)"), x, QStringLiteral("t")));
            // Checked here because the table has no column for the query, and the other operations
            // are not tested for it.
            QCOMPARE(f->service.lastRequest().queryItem(QStringLiteral("onConflict")), QStringLiteral("rename"));
            break;
        }
        const RecordedRequest request = f->service.lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.jsonObject(), body);
    }

    void updateContentSendsTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edit.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new content");
        // Closing flushes the text to disk before updateContent opens the same path.
        file.close();
        f->service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:i/content"),
            FakeResponse::data(itemJson(QStringLiteral("x"), QStringLiteral("n"))));
        runTask(f->remote->updateContent(QStringLiteral("d1"), path, QStringLiteral("x")));
        RecordedRequest request = f->service.lastRequest();
        QCOMPARE(request.body, QByteArray("new content"));
        QCOMPARE(request.header("content-type"), QByteArray("application/octet-stream"));
        // "new content" is 3 + 1 + 7 = 11 bytes. The type checked above is the default used when
        // no content type is passed; the second call passes one and must see it sent.
        QCOMPARE(request.header("content-length"), QByteArray("11"));
        runTask(
            f->remote->updateContent(QStringLiteral("d1"), path, QStringLiteral("x"), QStringLiteral("text/plain")));
        QCOMPARE(f->service.lastRequest().header("content-type"), QByteArray("text/plain"));
    }

    // A large file arrives whole and with the same wire as a small one: one PUT, its
    // length announced, not chunked. Runs of zeros between blocks of other bytes catch a
    // stream that skips or repeats a piece.
    void updateContentSendsALargeFileIntact()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.bin"));
        // 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB.
        constexpr qint64 size = qint64(64) << 20;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file fills it with zeros, which form the runs between the blocks written
        // below.
        QVERIFY(file.resize(size));
        // The blocks start at 0, 5, 10 and so on up to 60 MiB, 13 in all, and the last one ends
        // well before the 64 MiB limit, so the size does not change.
        for (qint64 offset = 0; offset < size; offset += qint64(5) << 20) {
            QVERIFY(file.seek(offset));
            QByteArray block(100'003, '\0');
            // The first byte depends on the block: 0 at offset 0, then 5 * 31 = 155 at 5 MiB.
            // Blocks that changed places would therefore change the hash.
            for (int i = 0; i < block.size(); ++i)
                block[i] = char((offset >> 20) * 31 + i * 7);
            file.write(block);
        }
        file.close();
        // The expected hash is computed from the file on disk, the same bytes the upload reads,
        // and not from the blocks in memory.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCryptographicHash expected(QCryptographicHash::Sha256);
        QVERIFY(expected.addData(&file));
        file.close();
        f->service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:i/content"),
            FakeResponse::data(itemJson(QStringLiteral("x"), QStringLiteral("n"))));

        runTask(f->remote->updateContent(QStringLiteral("d1"), path, QStringLiteral("x")), 120000);

        const RecordedRequest request = f->service.lastRequest();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.path, QStringLiteral("/api/v1/drives/d1/items/x/content"));
        QVERIFY(!request.chunkedBody);
        QCOMPARE(request.header("content-length"), QByteArray::number(size));
        QCOMPARE(request.header("content-type"), QByteArray("application/octet-stream"));
        // The size is compared before the hash, so a body cut short is reported as a number of
        // bytes. The hash then catches pieces altered or swapped at equal length.
        QCOMPARE(request.body.size(), size);
        QCOMPARE(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256), expected.result());
    }

    void updateContentOfAnUnreadableFileFailsBeforeSending()
    {
        QTemporaryDir dir;
        // The directory exists but the file does not, so opening it is what fails.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            runTask(f->remote->updateContent(
                QStringLiteral("d1"), dir.filePath(QStringLiteral("missing.bin")), QStringLiteral("x"))));
        // The exception alone would not tell when the call failed; the absence of a recorded PUT
        // shows that nothing was sent.
        QVERIFY(f->service.requestsTo("PUT", QStringLiteral("/api/v1/drives/:d/items/:i/content")).isEmpty());
    }

    void downloadResumes_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("missing file") << QByteArray() << 200 << QByteArray() << QByteArray("BODY");
        // Ten bytes are present, at offsets 0 to 9, so the request asks from offset 10 and the
        // part is appended.
        QTest::newRow("ten bytes, partial answer")
            << QByteArray("0123456789") << 206 << QByteArray("bytes=10-") << QByteArray("0123456789BODY");
        // A 200 carries the content from its first byte. Appending it would give "0123456789BODY",
        // so the old bytes must be replaced.
        QTest::newRow("range ignored by the service")
            << QByteArray("0123456789") << 200 << QByteArray("bytes=10-") << QByteArray("BODY");
    }

    void downloadResumes()
    {
        QFETCH(QByteArray, existing);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.bin"));
        QVERIFY(writePartial(target, existing));
        FakeResponse answer = FakeResponse::raw(status, "BODY", "application/octet-stream");
        // A part must say where it belongs: the four bytes of BODY take offsets 10 to 13 of 14.
        if (status == 206)
            answer = answer.withHeader("Content-Range", "bytes 10-13/14");
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content"), answer);
        QCOMPARE(runTask(f->remote->downloadContent(target, QStringLiteral("d1"), QStringLiteral("x"))), target);
        // For the missing file the expected value is empty: the request must carry no range at
        // all.
        QTEST(f->service.lastRequest().header("range"), "range");
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTEST(file.readAll(), "result");
    }

    // A part that cannot continue the partial file (it starts elsewhere, or does not say
    // where) would assemble a wrong file: the partial bytes are dropped and the content
    // asked for again from its first byte. A part where the whole file was asked is
    // refused, and no file is left for the next attempt to continue.
    void downloadRefusesAMisplacedPart_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("contentRange"); // of each part the service answers; none when empty
        QTest::addColumn<int>("wholeStatus"); // its answer to a request without a range
        QTest::addColumn<QByteArray>("result"); // empty: the download fails
        // The request asks from offset 10 but the part says it starts at 0, so appending it would
        // repeat the beginning.
        QTest::newRow("another start, then the whole file")
            << QByteArray("0123456789") << QByteArray("bytes 0-3/4") << 200 << QByteArray("WHOLE");
        QTest::newRow("no Content-Range, then the whole file")
            << QByteArray("0123456789") << QByteArray() << 200 << QByteArray("WHOLE");
        // The second request has no range and still gets a part, so the download gives up instead
        // of asking a third time.
        QTest::newRow("no Content-Range, then a part again")
            << QByteArray("0123456789") << QByteArray() << 206 << QByteArray();
        // Nothing is there to continue, so the first request already asks for the whole file and
        // the part is refused at once.
        QTest::newRow("part without a partial file")
            << QByteArray() << QByteArray("bytes 5-8/9") << 206 << QByteArray();
    }

    void downloadRefusesAMisplacedPart()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, wholeStatus);
        QFETCH(QByteArray, result);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.bin"));
        QVERIFY(writePartial(target, existing));
        // A function is used because one test may send two requests that need different answers: a
        // request with a range gets 206, one without gets wholeStatus. The service outlives this
        // slot's local variables, so the lambda captures copies.
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content"),
            [contentRange, wholeStatus](const RecordedRequest& request) {
                const int status = request.header("range").isEmpty() ? wholeStatus : 206;
                // The two texts differ, so the final file shows which answer it was built from.
                FakeResponse answer
                    = FakeResponse::raw(status, status == 206 ? "BODY" : "WHOLE", "application/octet-stream");
                return status == 206 && !contentRange.isEmpty() ? answer.withHeader("Content-Range", contentRange)
                                                                : answer;
            });
        const QString route = QStringLiteral("/api/v1/drives/:d/items/:i/content");
        if (result.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(
                std::exception, runTask(f->remote->downloadContent(target, QStringLiteral("d1"), QStringLiteral("x"))));
            // A leftover file would make the next attempt ask for a range and continue from wrong
            // bytes.
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(runTask(f->remote->downloadContent(target, QStringLiteral("d1"), QStringLiteral("x"))), target);
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), result);
        }
        // A part refused after a ranged request is asked for once more, from byte 0.
        const QList<RecordedRequest> asked = f->service.requestsTo("GET", route);
        QCOMPARE(asked.size(), existing.isEmpty() ? 1 : 2);
        // The last request has no range in any row: it is either the only one sent or the second
        // try from the start.
        QCOMPARE(asked.last().header("range"), QByteArray());
    }

    // The file fills as the body arrives; it is never held whole in memory first.
    void downloadStreamsToTheFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big.bin"));
        const QByteArray body(256 * 1024, 'x');
        // The service sends the first 128 KiB of the 256 KiB and keeps the rest until
        // releaseHeld().
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content"),
            FakeResponse::raw(200, body, "application/octet-stream").holdAfter(128 * 1024));
        // A QCoro task starts running when it is called, so the download is under way before
        // anything awaits it. The 64 KiB waited for below leaves room for bytes sent but not yet
        // written to the file.
        QCoro::Task<QString> download = f->remote->downloadContent(target, QStringLiteral("d1"), QStringLiteral("x"));
        // Most of the first half is on disk while the second half is held back.
        QVERIFY(waitUntil([&] { return QFileInfo(target).size() >= 64 * 1024; }));
        // The task is still pending, so the bytes already found on disk were written before the
        // body was complete.
        QVERIFY(!download.isReady());
        // This has to come before runTask, because the task cannot finish while half of its body
        // is held back.
        f->service.releaseHeld();
        QCOMPARE(runTask(std::move(download)), target);
        QCOMPARE(QFileInfo(target).size(), body.size());
    }

    void selectionZip()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/:d/zip"), FakeResponse::raw(200, "PK", "application/zip"));
        // The caller opens the sink and passes only its address, so it must stay alive until
        // runTask returns.
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        runTask(f->remote->downloadSelectionZip(QStringLiteral("d1"), QStringLiteral("A & B+C.zip"),
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, &sink));
        QCOMPARE(sink.data(), QByteArray("PK"));
        const RecordedRequest request = f->service.lastRequest();
        // The ids travel as one parameter, joined by commas in the order given.
        QCOMPARE(request.queryItem(QStringLiteral("items")), QStringLiteral("a,b,c"));
        // Unescaped, the & would end the parameter after "A " and the + could be read as a space.
        // The name must come back exactly as passed.
        QCOMPARE(request.queryItem(QStringLiteral("name")), QStringLiteral("A & B+C.zip"));
    }
};

// The registration names the class, so it stands after it, as does the .moc include that Q_OBJECT
// in a .cpp file requires.
KORVANE_TEST(FilesRemoteDatasourceTest)
#include "files_remote_datasource_test.moc"
