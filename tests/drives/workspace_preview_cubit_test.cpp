/*
 * Checks the state holder behind a folder preview, run over the real files repository and a fake
 * HTTP service. Each test registers canned answers, awaits a load and reads the resulting state:
 * the first page with the folder's total, an error that carries a failure, or no change once the
 * holder is closed. The fixture, data source and repository are rebuilt for each test, and an
 * answer must be registered before the load that asks for it.
 */
#include "drives_fixture.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kRootChildren = QStringLiteral("/api/v1/drives/d1/items/root/children");

// Ids run from i0 to i(count-1), so previewItems(2) gives i0 and i1, both files in the root of d1.
QJsonArray previewItems(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("i%1").arg(i);
        items.append(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("driveId"), QStringLiteral("d1") },
            { QStringLiteral("name"), id + QStringLiteral(".txt") }, { QStringLiteral("type"), QStringLiteral("FILE") },
            { QStringLiteral("parentId"), QStringLiteral("root") },
            { QStringLiteral("updatedAt"), QStringLiteral("2024-01-02T00:00:00Z") } });
    }
    return items;
}

} // namespace

class WorkspacePreviewCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;
    std::unique_ptr<FilesRemoteDatasource> filesRemote;
    std::unique_ptr<FilesRepositoryImpl> files;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
        filesRemote = std::make_unique<FilesRemoteDatasource>(*f->client, f->clock);
        files = std::make_unique<FilesRepositoryImpl>(*filesRemote, f->clock);
    }
    void cleanup()
    {
        // Taken down in the reverse of init(): the repository was built on the data source, and
        // the data source on the fixture's client.
        files.reset();
        filesRemote.reset();
        f.reset();
    }

    void firstPageOfSixAndTheFolderTotal()
    {
        // The service answers the first 6 of a folder of 9.
        f->service.on("GET", kRootChildren, FakeResponse::page(previewItems(6), 1, 6, 9));
        WorkspacePreviewCubit cubit(*files);
        QVERIFY(cubit.is<WorkspacePreviewLoading>());

        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("root")));

        const RecordedRequest request = f->service.lastRequest();
        QCOMPARE(request.queryItem(QStringLiteral("size")), QStringLiteral("6"));
        QCOMPARE(request.queryItem(QStringLiteral("page")), QStringLiteral("1"));
        const auto* loaded = cubit.as<WorkspacePreviewLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->items.size(), 6);
        QCOMPARE(loaded->items.first().id, QStringLiteral("i0"));
        // The total comes from the page's own count, not from the six items it carries.
        QCOMPARE(loaded->total, 9);
    }

    void failures()
    {
        f->service.on("GET", kRootChildren, FakeResponse::error(403, QStringLiteral("interdit")));
        // The status is a success, so only the empty body can make this load fail.
        f->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/empty/children"),
            FakeResponse::raw(200, {}, "application/json"));
        WorkspacePreviewCubit cubit(*files);

        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("root")));
        const auto* forbidden = cubit.as<WorkspacePreviewError>();
        QVERIFY(forbidden);
        QCOMPARE(forbidden->failure.kind(), FailureKind::Forbidden);

        // An unreadable answer is not a Failure: it becomes a technical one that keeps it.
        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("empty")));
        const auto* technical = cubit.as<WorkspacePreviewError>();
        QVERIFY(technical);
        QCOMPARE(technical->failure.kind(), FailureKind::Unknown);
        QCOMPARE(technical->failure.message(), QStringLiteral("technique"));
        QVERIFY(technical->failure.cause());
        QVERIFY(!technical->failure.cause()->describe().isEmpty());
    }

    void nothingIsPublishedAfterClose()
    {
        f->service.on("GET", kRootChildren, FakeResponse::page(previewItems(2), 1, 6, 2).withDelay(20));
        WorkspacePreviewCubit cubit(*files);
        // A QCoro task starts at the call, so the load is already under way when close() runs; the
        // 20 ms delay keeps its answer outstanding.
        QCoro::Task<> loading = cubit.load(QStringLiteral("d1"), QStringLiteral("root"));
        cubit.close();
        // Attached after close(), so the count covers only what the late answer could cause.
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        runTask(std::move(loading));
        QCOMPARE(changes.count(), 0);
        QVERIFY(cubit.is<WorkspacePreviewLoading>());
    }
};

KORVANE_TEST(WorkspacePreviewCubitTest)
#include "workspace_preview_cubit_test.moc"
