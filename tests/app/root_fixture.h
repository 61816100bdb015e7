#pragma once

#include "app/locator/setup_locator.h"
#include "auth_session/auth_cubit.h"
#include "auth/token_factory.h"
#include "core/common/clock.h"
#include "desktop/desktop_window_controller.h"
#include "core/locator/service_locator.h"
#include "services/network/tls_pinning_config.h"
#include "desktop/fake_desktop_window.h"
#include "desktop/fake_tray_icon.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace korvane::test {

// Signs in with the credentials every test's sign-in answer accepts.
inline QCoro::Task<> signInRootUser(AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// The application's services as start-up builds them, over the loopback fake service,
// in-memory preferences and credential store, a temporary data folder, and a recording
// tray and window.
struct RootFixture {
    QTemporaryDir folder;
    FakeService service;
    std::shared_ptr<InMemoryPreferences> preferences = std::make_shared<InMemoryPreferences>();
    std::shared_ptr<InMemorySecureStore> secureStore = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
    FakeTrayIcon trayIcon;
    FakeDesktopWindow desktopWindow;
    std::unique_ptr<DesktopWindowController> windowController;
    // The desktop notifier the locator hands out; none when null.
    SystemNotifier* notifier = nullptr;
    // The clock the services read; the system's when null.
    const Clock* clock = nullptr;
    // Declared last: its services refer to everything above.
    std::unique_ptr<ServiceLocator> locator;

    bool start()
    {
        if (!folder.isValid() || !service.start())
            return false;
        windowController = std::make_unique<DesktopWindowController>(desktopWindow);
        locator = std::make_unique<ServiceLocator>();
        LocatorPlatform platform;
        platform.environment = environment;
        platform.paths = std::make_shared<FakePlatformPaths>(folder.path());
        platform.preferences = preferences;
        platform.secureStore = secureStore;
        platform.databasePath = folder.filePath(QStringLiteral("korvane_files.sqlite"));
        platform.http.baseUrl = service.baseUrl();
        platform.http.pins = TlsPinningConfig();
        platform.window = windowController.get();
        platform.trayIcon = &trayIcon;
        platform.notifier = notifier;
        platform.clock = clock;
        runTask(setupLocator(*locator, std::move(platform)));
        return true;
    }

    // Signs in through the application's session holder, to the end.
    void signIn() { runTask(signInRootUser(&locator->get<AuthCubit>())); }

    void answerSignIn(const QString& userId)
    {
        const QString token = tokenWithClaims({ { "sub", userId }, { "tenant_tier", "PRO" } });
        service.on("POST", "/api/v1/auth/login",
            FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-" + userId },
                { "token_type", "Bearer" }, { "expires_in", 900 },
                { "user", QJsonObject { { "id", userId }, { "username", userId } } } }));
        service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
        service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    }
};

inline QJsonObject rootDriveJson(const QString& id, const QString& type)
{
    return QJsonObject { { "id", id }, { "name", "Drive " + id }, { "type", type }, { "ownerUserId", "u-1" },
        { "quotaBytes", 1000 }, { "usedBytes", 10 }, { "rootItemId", "root-" + id } };
}

} // namespace korvane::test
