#include "app/locator/registrations.h"
#include "auth_session/auth_cubit.h"
#include "core/network/auth_refresh_interceptor.h"
#include "core/network/http_client.h"
#include "core/network/jwt_interceptor.h"
#include "core/storage/secure_token_storage.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files_on_demand/data/noop_vfs_bridge.h"
#include "platform_adapter/network_reachability_monitor.h"
#include "platform_adapter/platform_adapter.h"
#include "root_fixture.h"
#include "support/test_registry.h"

#include <QTest>

#include <algorithm>

namespace korvane::test {

class SetupLocatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        runTask(l.get<SecureTokenStorage>().saveAccessToken(QStringLiteral("at-1"), std::nullopt));
        QCOMPARE(f.secureStore->value(SecureTokenStorage::accessTokenKey), QStringLiteral("at-1"));
        QCOMPARE(l.get<PlatformAdapter>().secureStore().get(), static_cast<SecureStore*>(f.secureStore.get()));

        // The client runs the very interceptors the wiring completed.
        const auto& interceptors = l.get<HttpClient>().interceptors();
        const auto runs = [&interceptors](HttpInterceptor* wanted) {
            return std::any_of(interceptors.begin(), interceptors.end(),
                [wanted](const std::shared_ptr<HttpInterceptor>& i) { return i.get() == wanted; });
        };
        QVERIFY(runs(&l.get<JwtInterceptor>()));
        QVERIFY(runs(&l.get<AuthRefreshInterceptor>()));

        QVERIFY(dynamic_cast<NoopVfsBridge*>(&l.get<PlatformVfsBridge>()));
    }

    void deletionEventsDropCachedPermissions()
    {
        RootFixture f;
        QVERIFY(f.start());
        ServiceLocator& l = *f.locator;
        PermissionCacheService& cache = l.get<PermissionCacheService>();
        const ItemPermissionLoaded loaded { SharePermission::edit, std::nullopt, QDateTime::currentDateTimeUtc() };
        for (const char* id : { "a", "b", "c" })
            cache.put(QString::fromLatin1(id), loaded);
        l.get<DeletionBroadcaster>().emitEvent(DeletionEvent { "d1", { "a", "c", "not-cached" } });
        QVERIFY(waitUntil([&cache] { return !cache.get("a"); }));
        QVERIFY(cache.get("b"));
        QVERIFY(!cache.get("c"));
    }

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
