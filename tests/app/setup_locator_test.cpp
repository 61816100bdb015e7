/*
 * Checks the wiring of the service locator by its effects: which objects are shared, and what one
 * service does when another changes. Each test starts its own RootFixture, takes services from its
 * locator, acts on one and looks for the result in another, in the fake service's requests or in
 * files under the fixture's folder. Coroutines are run through runTask, while effects that arrive
 * later are polled with waitUntil. Answers the fake service needs are registered before the call
 * that asks for them.
 */
#include "app/locator/registrations.h"
#include "app/startup/startup_context.h"
#include "app/startup/startup_steps.h"
#include "auth_session/auth_cubit.h"
#include "core/background/background_sync_scheduler.h"
#include "core/storage/secure_token_storage.h"
#include "data_engine/app_database.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/e2ee/data/e2ee_file_pipeline.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files_on_demand/data/noop_vfs_bridge.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/conflict_resolver.h"
#include "features/transfer_policy/domain/prefetch_planner.h"
#include "features/upload/application/folder_upload_service.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "platform_adapter/network_reachability_monitor.h"
#include "platform_adapter/platform_adapter.h"
#include "root_fixture.h"
#include "services/explorer/shared_items_store.h"
#include "services/explorer/shell_status_service.h"
#include "services/explorer/windows_shell_namespace_service.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/http_client.h"
#include "services/network/jwt_interceptor.h"
#include "shared_models/files_repository.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

namespace {

// A platform scheduler that exists, recording what it is asked.
class RecordingPeriodicTasks final : public korvane::PeriodicTaskScheduler {
public:
    // Holds the calls in the order they came, such as "initialize" followed by "register " and the
    // task's name. The interval is not recorded.
    QStringList calls;
    // When set, initialize still records its call and then throws.
    bool refuseInitialize = false;

    // The co_return makes this a coroutine even on the path that throws, so the exception is kept
    // in the task and reaches whoever awaits it instead of leaving the call directly.
    QCoro::Task<> initialize(EntryPoint) override
    {
        calls.append(QStringLiteral("initialize"));
        if (refuseInitialize)
            throw std::runtime_error("refused");
        co_return;
    }
    QCoro::Task<> registerPeriodic(QString taskName, std::chrono::minutes) override
    {
        calls.append(QStringLiteral("register ") + taskName);
        co_return;
    }
};

} // namespace

namespace korvane::test {

class SetupLocatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // get hands out a reference to one shared object, so two calls must give the same address.
    // create hands over a new object each time, owned by the caller, so two calls must give
    // different ones.
    void singletonsAreSharedAndFactoriesAreNot()
    {
        RootFixture f;
        QVERIFY(f.start());
        ServiceLocator& l = *f.locator;
        QCOMPARE(&l.get<AuthCubit>(), &l.get<AuthCubit>());
        std::unique_ptr<DrivesListCubit> firstList = l.create<DrivesListCubit>();
        std::unique_ptr<DrivesListCubit> secondList = l.create<DrivesListCubit>();
        QVERIFY(firstList && secondList && firstList != secondList);
        QVERIFY(l.create<WorkspacePreviewCubit>() != nullptr);

        // One reachability monitor and one credential store for the whole process.
        QCOMPARE(l.get<PlatformAdapter>().reachability().get(), &l.get<NetworkReachabilityMonitor>());
        // Saved through the storage service and read back from the fixture's own store, which
        // shows that the token does not go to some other store. The cast below only gives both
        // sides of the comparison the same pointer type.
        runTask(l.get<SecureTokenStorage>().saveAccessToken(QStringLiteral("at-1"), std::nullopt));
        QCOMPARE(f.secureStore->value(SecureTokenStorage::accessTokenKey), QStringLiteral("at-1"));
        QCOMPARE(l.get<PlatformAdapter>().secureStore().get(), static_cast<SecureStore*>(f.secureStore.get()));

        // The client runs the very interceptors the wiring completed.
        const auto& interceptors = l.get<HttpClient>().interceptors();
        // Compares addresses, not types: a client holding a second JwtInterceptor of its own would
        // fail here, although the type matched.
        const auto runs = [&interceptors](HttpInterceptor* wanted) {
            return std::any_of(interceptors.begin(), interceptors.end(),
                [wanted](const std::shared_ptr<HttpInterceptor>& i) { return i.get() == wanted; });
        };
        QVERIFY(runs(&l.get<JwtInterceptor>()));
        QVERIFY(runs(&l.get<AuthRefreshInterceptor>()));

        // The bridge is requested by its interface, and the cast gives null unless the object
        // behind it is the no-op one.
        QVERIFY(dynamic_cast<NoopVfsBridge*>(&l.get<PlatformVfsBridge>()));
    }

    void deletionEventsDropCachedPermissions()
    {
        RootFixture f;
        QVERIFY(f.start());
        ServiceLocator& l = *f.locator;
        PermissionCacheService& cache = l.get<PermissionCacheService>();
        // Three items are cached and the event names two of them plus an id that was never cached.
        // So "a" and "c" must go, "b" must stay, and the unknown id must do no harm. Only "a" is
        // polled for; the others are read once it is gone.
        const ItemPermissionLoaded loaded { SharePermission::edit, std::nullopt, QDateTime::currentDateTimeUtc() };
        for (const char* id : { "a", "b", "c" })
            cache.put(QString::fromLatin1(id), loaded);
        l.get<DeletionBroadcaster>().emitEvent(DeletionEvent { "d1", { "a", "c", "not-cached" } });
        QVERIFY(waitUntil([&cache] { return !cache.get("a"); }));
        QVERIFY(cache.get("b"));
        QVERIFY(!cache.get("c"));
    }

    // The browser's permissions and history belong to the drive being left: the wiring
    // drops both before the next drive is published.
    void leavingADriveDropsTheBrowsersPermissionsAndHistory()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        ServiceLocator& l = *f.locator;
        PermissionCacheService& cache = l.get<PermissionCacheService>();
        NavigationHistoryCubit& history = l.get<NavigationHistoryCubit>();
        ActiveDriveCubit& activeDrive = l.get<ActiveDriveCubit>();
        // Both stores must hold something beforehand, or finding them empty later would prove
        // nothing.
        cache.put("a", ItemPermissionLoaded { SharePermission::edit, std::nullopt, QDateTime::currentDateTimeUtc() });
        history.push(QStringLiteral("folder-1"));
        bool contextGoneWhenLoaded = false;
        // Serves as the context of the connection. It is declared after everything the lambda
        // refers to and so destroyed first, which ends the connection before those go.
        QObject publication;
        // The order is what counts, so the stores are inspected inside the signal, at the moment
        // the loaded state is published. Looking after the load would also pass if they were
        // emptied too late. If no loaded state is ever published, the flag stays false and the
        // test fails.
        QObject::connect(&activeDrive, &ActiveDriveCubit::stateChanged, &publication, [&] {
            if (activeDrive.is<ActiveDriveLoaded>())
                contextGoneWhenLoaded = !cache.get("a") && history.state() == NavigationHistoryState {};
        });

        runTask(activeDrive.loadPersonalDrive());

        QVERIFY(activeDrive.is<ActiveDriveLoaded>());
        QVERIFY(contextGoneWhenLoaded);
    }

    // Start-up asks for the periodic background sync: here no platform scheduler exists,
    // so the step fails quietly; a scheduler that exists is initialised, then given the
    // task.
    void backgroundSyncRegistersOnlyWithAScheduler()
    {
        RootFixture f;
        QVERIFY(f.start());
        QVERIFY(f.locator->isRegistered<ConflictResolver>());
        QVERIFY(f.locator->isRegistered<PrefetchPlanner>());
        QVERIFY(f.locator->isRegistered<E2eeFilePipeline>());
        QVERIFY(EncryptionPipelineService().primitivesAvailable());
        // The result is false, not an exception: start-up can go on when there is no scheduler.
        QVERIFY(!runTask(startBackgroundSync(&f.locator->get<BackgroundSyncScheduler>())));

        // Shared with the scheduler, so the test can still read the calls and change the refusal
        // afterwards.
        auto platform = std::make_shared<RecordingPeriodicTasks>();
        BackgroundSyncScheduler scheduler(platform);
        QVERIFY(runTask(startBackgroundSync(&scheduler)));
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as
        // one between macro arguments.
        QCOMPARE(platform->calls, (QStringList { "initialize", "register korvane.background_sync" }));
        platform->refuseInitialize = true;
        // Cleared so that the list shows the second run alone. A lone "initialize" then proves
        // that no task is registered after a refusal.
        platform->calls.clear();
        QVERIFY(!runTask(startBackgroundSync(&scheduler)));
        QCOMPARE(platform->calls, QStringList { "initialize" });
    }

    // The listing observer, the status file at start-up and after a failed sync cycle,
    // and the registry stand-in, as the application wires them.
    void explorerIntegrationIsWired()
    {
        RootFixture f;
        // Set before start(), so the services are wired with this folder already in place; the
        // status file is expected beneath it.
        f.environment->set("LOCALAPPDATA", f.folder.filePath("local"));
        QVERIFY(f.start());
        QJsonObject shared { { "id", "i1" }, { "driveId", "d1" }, { "name", "a.txt" }, { "type", "FILE" },
            { "parentId", "root" }, { "shared", true }, { "createdAt", "2024-01-01T00:00:00Z" },
            { "updatedAt", "2024-01-01T00:00:00Z" } };
        f.service.on("GET", "/api/v1/drives/d1/items/root/children", FakeResponse::page({ shared }, 1, 50, 1));
        // Listing the folder is the trigger: the item comes back with shared set to true, and its
        // id must then be in the store and in the preferences, with no call made to the store
        // itself.
        runTask(f.locator->get<FilesRepository>().listChildren("d1", "root", 50));
        QVERIFY(f.locator->get<SharedItemsStore>().contains("i1"));
        QCOMPARE(f.preferences->getStringList(SharedItemsStore::preferenceKey), QStringList { "i1" });

        // The status file needs three things that meet in the id "i1": this database row, the
        // mapping from the local path to the id, and the shared mark from the listing. Together
        // they turn C:\Sync\a.txt into "shared".
        auto row = DriveItemsCompanion::insert({ .id = "i1",
            .driveId = "d1",
            .name = "a.txt",
            .kind = "file",
            .createdAt = QDateTime::fromSecsSinceEpoch(1),
            .updatedAt = QDateTime::fromSecsSinceEpoch(2) });
        runTask(f.locator->get<AppDatabase>().upsertItem(row));
        QVERIFY(QDir().mkpath(f.folder.filePath("application-support")));
        QFile mappings(f.folder.filePath("application-support/sync_mappings_d1.json"));
        QVERIFY(mappings.open(QIODevice::WriteOnly));
        // In a raw string the doubled backslashes stay doubled, as JSON needs them, so the path
        // read from it has single ones. The file is closed afterwards so that its content is on
        // disk before the service reads it.
        mappings.write(R"({"version":1,"driveId":"d1","mappings":{"C:\\Sync\\a.txt":"i1"}})");
        mappings.close();

        StartupContext context;
        // The fixture's locator is empty from here on, so the rest of the test goes through
        // context.locator.
        context.locator = std::move(f.locator);
        startup::startShellStatusAfterFirstFrame(&context);
        QFile status(f.folder.filePath("local/Korvane/shell_status.json"));
        // The file is written after the call has returned, so it is waited for and then compared
        // byte by byte, key order included.
        QVERIFY(waitUntil([&] { return status.exists(); }));
        QVERIFY(status.open(QIODevice::ReadOnly));
        QCOMPARE(status.readAll(), QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a.txt":"shared"}})"));

        WindowsShellNamespaceService& shellNamespace = context.locator->get<WindowsShellNamespaceService>();
        QVERIFY(!runTask(shellNamespace.isRegistered()));
        QVERIFY(runTask(shellNamespace.registerEntry("C:\\Sync", std::nullopt)));
        QVERIFY(runTask(shellNamespace.isRegistered()));
        // Written once the commands given in one go have run.
        QVERIFY(waitUntil([&] { return QFileInfo::exists(f.folder.filePath("config/current_user_registry.json")); }));

        // The status file follows the sync status: a cycle that fails (the service knows
        // nothing of the drive) writes it again once the delay has passed.
        QVERIFY(status.remove());
        SyncStatusCubit& sync = context.locator->get<SyncStatusCubit>();
        runTask(sync.start(QStringLiteral("d1")));
        QVERIFY(waitUntil([&] { return sync.state().mode == SyncMode::error; }));
        // The limit is the service's own delay plus 5000, so it grows with that delay: a count of
        // 2000 would give 7000.
        QVERIFY(waitUntil([&] { return QFileInfo::exists(status.fileName()); },
            int(ShellStatusService::defaultDelay.count()) + 5000));
        sync.stop();
    }

    // One queue for the application, running what is queued through the shared client.
    void uploadsAreWired()
    {
        RootFixture f;
        QVERIFY(f.start());
        ServiceLocator& l = *f.locator;
        // Both answers are empty objects, so the upload has to work with no capability or limit
        // stated by the service.
        f.service.on("GET", "/api/v1/capabilities", FakeResponse::data(QJsonObject {}));
        f.service.on("GET", "/api/v1/files/limits", FakeResponse::data(QJsonObject {}));
        f.service.on("PUT", "/api/v1/drives/:d/items/:p/children/:name/content",
            FakeResponse::data(QJsonObject { { "id", "n1" } }, 201));
        QFile file(f.folder.filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();

        UploadQueueCubit& queue = l.get<UploadQueueCubit>();
        QCOMPARE(&queue, &l.get<UploadQueueCubit>());
        // The application's queue waits for a session; the sign-in takes it up.
        QVERIFY(queue.isSuspended());
        // Called by hand because this test never signs in; a suspended queue would leave the file
        // waiting.
        queue.resume();
        QVERIFY(l.create<FolderUploadService>() != nullptr);
        runTask(queue.enqueue("d1", file.fileName(), "root"));
        // The queue is tested for emptiness first, since first() must not be called on an empty
        // list.
        QVERIFY(waitUntil(
            [&] { return !queue.state().isEmpty() && queue.state().first().status == UploadStatus::completed; }));
        // The last request must carry the file's three bytes, which shows that the upload went out
        // to the fake service and that no other request followed it.
        QCOMPARE(f.service.lastRequest().body, QByteArray("abc"));
    }

    // The id is read from the current session at each call, not stored by the test: absent before
    // the login, "u-7" after it, absent again after the logout. The sign-in answer has to be
    // prepared before login is called.
    void currentUserFollowsTheSession()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-7");
        ServiceLocator& l = *f.locator;
        QCOMPARE(locator::currentUserId(l), std::nullopt);
        runTask(l.get<AuthCubit>().login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse")));
        QCOMPARE(locator::currentUserId(l), QStringLiteral("u-7"));
        runTask(l.get<AuthCubit>().logout());
        QCOMPARE(locator::currentUserId(l), std::nullopt);
    }
};

KORVANE_TEST(SetupLocatorTest)

} // namespace korvane::test

#include "setup_locator_test.moc"
