#pragma once

#include "app/root/korvane_app_dependencies.h"
#include "core/common/lifetime_guard.h"
#include "services/auth/auth_user.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <memory>

class QTranslator;

namespace korvane {

class LockScreen;
class Router;
class SyncBindChain;

// The root view: starts the session, provides the application-wide holders to every
// screen, hosts the router's pages under the device-integrity banner and the lock
// screen, and reacts to the session: what starts at sign-in, what stops at sign-out or
// expiry, and the binding of the local sync folder to the signed-in account.
// The holders belong to whoever composed the application: the root view only follows
// them, and its tear-down never closes them, so a root view made later finds them
// working.
class KorvaneApp : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Korvane Files");
    static inline const QString signInToFinish =
        QStringLiteral("Connectez-vous pour terminer l'action demandée.");

    explicit KorvaneApp(KorvaneAppDependencies dependencies, QWidget* parent = nullptr);
    ~KorvaneApp() override;

    Router& router() const { return *m_router; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onSessionChanged();
    void onAuthenticated(const AuthUser& user);
    void onUnauthenticated();
    QCoro::Task<> takeUpLocalState(QString accountId);
    void reloadQuotaSoon();
    void forgetQuota();
    void reloadQuotaForNewDrive();
    void onLockChanged();
    void onThemeChanged();
    void onLocaleChanged();
    void tellDamagedCacheReplaced();
    void toggleSyncPause();
    void surfaceWindowIfIntentPending();
    void enqueueSyncBind(std::function<QCoro::Task<>()> step);
    void bindSyncToAccount(const AuthUser& user);
    void unbindSyncFromAccount();
    void followActiveDriveWithSync();
    void showUploadsInTray();
    void followMirrorPauseInTray();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void refreshBadgesOnReturn(Qt::ApplicationState state);

    KorvaneAppDependencies m_deps;
    AuthCubit& m_session;
    ActiveDriveCubit& m_activeDrive;
    AppLockCubit& m_appLock;
    DeviceIntegrityCubit& m_deviceIntegrity;
    ThemeCubit& m_theme;
    std::unique_ptr<Router> m_router;
    SyncBindChain* m_bindChain = nullptr;
    LockScreen* m_lockScreen = nullptr;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_syncPaused = false;
    QTranslator* m_qtTranslator = nullptr;
    // The drive whose workspace the quota figures belong to; empty until the first drive
    // after a sign-in.
    QString m_quotaDriveId;
    bool m_systemPrefersDark = false;
    // Last, so it goes first: a page navigating while the router is torn down reaches nothing.
    LifetimeGuard m_lifetime;
};

} // namespace korvane
