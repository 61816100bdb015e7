#include "files_fixture.h"
#include "services/network/invalid_response_error.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class FilesItemOperationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FilesFixture>();
        QVERIFY(f->start());
    }

    void batchOperationsSendIds()
    {
        f->service.on("POST", "/api/v1/drives/d1/items:batchDelete",
            FakeResponse::data(QJsonObject {
                { "deleted", QJsonArray { "a" } }, { "failed", QJsonArray { QJsonObject { { "id", "b" } } } } }));
        f->service.on("POST", "/api/v1/drives/d1/items:batchMove", FakeResponse::json(200, QJsonObject {}));
        const BatchDeleteResult deleted = runTask(f->remote->batchDelete("d1", { "a", "b" }));
        QCOMPARE(deleted.deleted, QStringList { "a" });
        QCOMPARE(deleted.failed.size(), 1);
        QCOMPARE(deleted.failed.first().errorCode, QStringLiteral("INTERNAL_ERROR"));
        QCOMPARE(f->service.lastRequest().jsonObject(), (QJsonObject { { "ids", QJsonArray { "a", "b" } } }));
        runTask(f->remote->batchMove("d1", { "c" }, "target"));
        QCOMPARE(f->service.lastRequest().jsonObject(),
            (QJsonObject { { "ids", QJsonArray { "c" } }, { "targetParentId", "target" } }));
    }

    // The redirect names the item; it is read, not followed.
    void permalinkReadsTheRedirect()
    {
        f->service.on("GET", "/f/:token",
            FakeResponse::withStatus(302).withHeader("Location", "https://app.example/w/drives/d7/items/i9/view?x=1"));
        const PermalinkTarget target = runTask(f->remote->resolvePermalink("tok"));
        QCOMPARE(target, (PermalinkTarget { "d7", "i9" }));
        QCOMPARE(f->service.requests().size(), 1);
        QCOMPARE(f->service.lastRequest().rawPath, QByteArray("/f/tok"));
    }

    void permalinkFailures()
    {
        f->service.on("GET", "/f/plain", FakeResponse::withStatus(302).withHeader("Location", "/drives/d7/files/i9"));
        try {
            runTask(f->remote->resolvePermalink("plain"));
            QFAIL("an unreadable location was accepted");
        } catch (const InvalidResponseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Location de permalien illisible : /drives/d7/files/i9"));
        }
        f->service.on("GET", "/f/ok", FakeResponse::json(200, QJsonObject {}));
        QVERIFY_THROWS_EXCEPTION(ServerFailure, runTask(f->remote->resolvePermalink("ok")));
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(f->remote->resolvePermalink("unknown")));
    }
};

KORVANE_TEST(FilesItemOperationsTest)
#include "files_item_operations_test.moc"
