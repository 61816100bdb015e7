#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "data_engine/app_database.h"
#include "data_engine/download_task_store.h"
#include "features/files_on_demand/application/on_demand_hydration_service.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/pinning/presentation/pinned_page.h"
#include "features/secure_cache/data/encrypted_cache_store.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_content.h"
#include "support/test_registry.h"

#include <QTest>

namespace korvane::test {

// The downloads, pins and their screen as the application composes them.
class DownloadsWiringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A download a crash left "running" is taken up once the stored session is back, and
    // the pinned screen opens by its path.
    void interruptedDownloadResumesAfterSignInAndPinnedScreenOpens()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on(
            "GET", "/api/v1/users/me", FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d1", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives/:d/items/:i/content",
            [](const RecordedRequest& request) { return contentAnswer(request, "rapport", "\"v1\""); });
        DownloadTaskStore tasks(f.locator->get<AppDatabase>(), SystemClock::instance());
        const QString taskId = runTask(tasks.enqueue(
            DownloadRequest { .driveId = "d1", .itemId = "i1", .fileName = "rapport.txt", .totalBytes = 7 }));
        runTask(tasks.setState(taskId, DownloadState::Running));

        KorvaneApp app(rootViewDependencies(*f.locator));
        QVERIFY(waitUntil([&] { return runTask(tasks.taskById(taskId))->state == QLatin1String("done"); }));
        QVERIFY(f.service.requestsTo("GET", "/api/v1/drives/d1/items/i1/content")
                    .first()
                    .header("authorization")
                    .startsWith("Bearer "));

        QVERIFY(waitUntil([&] { return app.router().location() == "/"; }));
        app.router().go(QStringLiteral("/pinned"));
        QVERIFY(waitUntil([&] { return app.findChild<PinnedPage*>() != nullptr; }));
        QCOMPARE(app.router().location(), QStringLiteral("/pinned"));
    }

    // Registered for the files-on-demand layer to come: nothing asks for them, but each
    // can be built from what the locator holds.
    void filesOnDemandServicesCanBeBuilt()
    {
        RootFixture f;
        QVERIFY(f.start());
        QVERIFY(f.locator->shared<EncryptedCacheStore>());
        QVERIFY(f.locator->shared<OnDemandHydrationService>());
        QVERIFY(f.locator->get<PinnedItemsCubit>().state().isEmpty());
    }
};

KORVANE_TEST(DownloadsWiringTest)

} // namespace korvane::test

#include "downloads_wiring_test.moc"
