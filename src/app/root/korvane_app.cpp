#include "app/root/korvane_app.h"

#include "app/app_log.h"
#include "app/root/app_route_table.h"
#include "app/root/sync_account_binder.h"
#include "app/root/sync_bind_chain.h"
#include "app/router/build_router.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/korva_tray_service.h"
#include "desktop/system_notifier.h"
#include "core/intents/shell_launch_intents.h"
#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_cubit.h"
#include "design_system/toast/app_snackbar.h"
#include "features/download/application/download_manager.h"
#include "features/download/application/download_queue_cubit.h"
#include "features/search/data/search_history_store.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/unread_badge_cubit.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/presentation/device_integrity_banner.h"
#include "features/security/presentation/lock_screen.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "l10n/app_l10n.h"
#include "l10n/qt_translations.h"
#include "platform_adapter/preferences.h"
#include "router/router.h"

#include <QStringList>
#include <QApplication>
#include <QLocale>
#include <QTranslator>
#include <QPalette>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace korvane {

namespace {

TraySyncState trayStateOfUploads(const QList<UploadTask>& tasks)
{
    bool active = false;
    for (const UploadTask& task : tasks) {
        if (task.status == UploadStatus::failed)
            return TraySyncState::error;
        active = active || task.status == UploadStatus::uploading || task.status == UploadStatus::queued;
    }
    return active ? TraySyncState::syncing : TraySyncState::idle;
}

} // namespace

namespace {

// Qt 6.4 has no colour-scheme hint: the palette the platform offered before ours was
// applied tells whether the desktop is dark.
bool platformPaletteIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

AppTheme themeFor(const ThemePreferences& preferences, bool systemPrefersDark)
{
    const bool dark
        = preferences.mode == ThemeMode::Dark || (preferences.mode == ThemeMode::System && systemPrefersDark);
    return dark ? AppTheme::dark(preferences.seed) : AppTheme::light(preferences.seed);
}

QCoro::Task<> bindSyncStep(SyncAccountBinder* binder, AuthUser user)
{
    co_await binder->bindToAccount(std::move(user));
}

QCoro::Task<> unbindSyncStep(SyncAccountBinder* binder)
{
    co_await binder->unbindFromAccount();
}

} // namespace

KorvaneApp::KorvaneApp(KorvaneAppDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(dependencies)
    , m_session(m_deps.session)
    , m_activeDrive(m_deps.activeDrive)
    , m_appLock(m_deps.appLock)
    , m_deviceIntegrity(m_deps.deviceIntegrity)
    , m_theme(m_deps.theme)
    , m_systemPrefersDark(platformPaletteIsDark())
{
    setWindowTitle(title);
    m_bindChain = new SyncBindChain(this);
    m_bindChain->setObjectName(QStringLiteral("syncBindChain"));

    // Everything below finds the holders and the catalogue through its ancestors.
    AuthCubit::provide(this, &m_session);
    AppL10n::provide(this, m_deps.locale ? m_deps.locale->state() : QStringLiteral("fr"));
    if (m_deps.notificationPreferences)
        m_deps.notificationPreferences->load();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ThemeApplier::apply(*app, themeFor(m_theme.state(), m_systemPrefersDark));

    // Pages fill the window under the banner; the lock screen covers both.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DeviceIntegrityBanner(m_deviceIntegrity, this));
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    m_router = buildRouter(m_session, appRouteTable(m_deps, [this, alive](const QString& location) {
        if (alive)
            m_router->go(location);
    }));
    layout->addWidget(m_router->view(), 1);
    m_lockScreen = new LockScreen(m_appLock, this);
    m_lockScreen->setObjectName(QStringLiteral("lockScreen"));
    m_lockScreen->hide();

    fireAndForget(m_session.bootstrap(), QStringLiteral("restauration de la session"));

    m_subscriptions << connect(&m_session, &AuthCubit::stateChanged, this, &KorvaneApp::onSessionChanged);
    m_subscriptions << connect(&m_appLock, &AppLockCubit::stateChanged, this, &KorvaneApp::onLockChanged);
    m_subscriptions << connect(&m_theme, &ThemeCubit::stateChanged, this, &KorvaneApp::onThemeChanged);
    if (m_deps.locale) {
        m_subscriptions << connect(m_deps.locale, &StateHolderBase::stateChanged, this, &KorvaneApp::onLocaleChanged);
        if (m_deps.locale->state() != QLatin1String("fr"))
            onLocaleChanged();
    }

    if (m_deps.tray) {
        m_deps.tray->setPauseCallback([this, alive] {
            if (alive)
                toggleSyncPause();
        });
    }

    if (m_deps.tray && m_deps.uploadQueue) {
        m_subscriptions
            << connect(m_deps.uploadQueue, &StateHolderBase::stateChanged, this, &KorvaneApp::showUploadsInTray);
    }

    if (m_deps.syncStatus) {
        m_subscriptions << connect(&m_activeDrive, &ActiveDriveCubit::stateChanged, this,
            &KorvaneApp::followActiveDriveWithSync);
        m_subscriptions << connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &KorvaneApp::onApplicationStateChanged);
        if (m_deps.tray)
            m_subscriptions << connect(m_deps.syncStatus, &SyncStatusCubit::stateChanged, this,
                &KorvaneApp::followMirrorPauseInTray);
    }

    if (m_deps.database) {
        m_subscriptions << connect(
            m_deps.database, &AppDatabase::damagedFileReplaced, this, &KorvaneApp::tellDamagedCacheReplaced);
        // The file may have been checked before this view existed.
        tellDamagedCacheReplaced();
    }

    // Another workspace has other figures: none of the previous one stays on screen.
    m_subscriptions << connect(&m_activeDrive, &ActiveDriveCubit::stateChanged, this, &KorvaneApp::reloadQuotaForNewDrive);

    if (m_deps.quota) {
        // Uploads change the figure the status bar shows (deletions: see the locator).
        if (m_deps.uploadQueue)
            m_subscriptions << connect(
                m_deps.uploadQueue, &UploadQueueCubit::completed, this, &KorvaneApp::reloadQuotaSoon);
    }

    if (m_deps.notificationsBadge || m_deps.activityBadge) {
        m_subscriptions << connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &KorvaneApp::refreshBadgesOnReturn);
    }

    // The restore may already have ended while the subscriptions were made.
    onSessionChanged();
    onLockChanged();
}

KorvaneApp::~KorvaneApp()
{
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    if (m_deps.tray)
        m_deps.tray->setPauseCallback({});
    if (m_deps.notificationsBadge)
        m_deps.notificationsBadge->close();
    if (m_deps.activityBadge)
        m_deps.activityBadge->close();
    // Pages go before the router that made them.
    m_router.reset();
}

// The service holds the truth, so nothing is lost; the user still learns why folders
// load again from the network.
void KorvaneApp::tellDamagedCacheReplaced()
{
    // A toast on a view that is not on screen yet (start-up builds it before the window
    // takes it, and a silent launch keeps the window hidden) would time out unseen: the
    // notice waits for the view to be shown.
    if (!isVisible())
        return;
    if (m_deps.database->takeDamageNotice())
        AppSnackbar::warning(this, AppDatabase::damageNoticeText());
}

void KorvaneApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_deps.database)
        tellDamagedCacheReplaced();
}

void KorvaneApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_lockScreen->setGeometry(rect());
}

void KorvaneApp::onSessionChanged()
{
    const AuthState& state = m_session.state();
    if (const auto* authenticated = std::get_if<Authenticated>(&state))
        onAuthenticated(authenticated->user);
    else if (std::holds_alternative<Unauthenticated>(state))
        onUnauthenticated();
}

void KorvaneApp::onAuthenticated(const AuthUser& user)
{
    // First: the database runs its statements in the order they come, so everything the
    // holders below read or write finds the tables already the account's.
    if (m_deps.accountState)
        fireAndForget(takeUpLocalState(user.sub), QStringLiteral("donnees locales du compte"));
    else if (m_deps.uploadQueue)
        m_deps.uploadQueue->resume();
    // Started together; each holder handles its own failures.
    fireAndForget(m_activeDrive.bootstrap(), QStringLiteral("espace actif"));
    fireAndForget(m_appLock.bootstrap(), QStringLiteral("verrouillage"));
    fireAndForget(m_deviceIntegrity.bootstrap(), QStringLiteral("integrite de l'appareil"));
    // Downloads need the session: what an earlier run left unfinished goes on from here.
    if (m_deps.downloads)
        fireAndForget(m_deps.downloads->resumeInterrupted(), QStringLiteral("reprise des telechargements"));
    if (m_deps.quota)
        fireAndForget(m_deps.quota->load(), QStringLiteral("quota de l'organisation"));
    if (m_deps.notificationsBadge)
        m_deps.notificationsBadge->start();
    if (m_deps.activityBadge)
        m_deps.activityBadge->start();
    bindSyncToAccount(user);
}

// The uploads wait for the tables to be the account's: until then a queued row may be
// another account's. Should that fail, the session cannot go on over rows that are not
// its own, and ends.
QCoro::Task<> KorvaneApp::takeUpLocalState(QString accountId)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    bool takenUp = false;
    try {
        QCoro::Task<bool> taking = m_deps.accountState->takeUp(accountId);
        const bool swapped = co_await std::move(taking);
        takenUp = true;
        if (swapped)
            qCInfo(lcRootView) << "local data of the previous account set aside until it signs in again";
    } catch (const std::exception& error) {
        qCWarning(lcRootView) << "local data not made the signed-in account's, the session ends:" << error.what();
    }
    if (!alive)
        co_return;
    const auto* authenticated = m_session.as<Authenticated>();
    if (!authenticated || authenticated->user.sub != accountId)
        co_return;
    if (takenUp) {
        if (m_deps.uploadQueue)
            m_deps.uploadQueue->resume();
        co_return;
    }
    QCoro::Task<> leaving = m_session.logout();
    co_await std::move(leaving);
}

void KorvaneApp::reloadQuotaSoon()
{
    if (m_deps.quota && m_session.is<Authenticated>())
        m_deps.quota->reloadSoon();
}

void KorvaneApp::forgetQuota()
{
    if (m_deps.quota)
        m_deps.quota->clear();
    if (m_deps.quotaBreakdown)
        m_deps.quotaBreakdown->clear();
}

// The sign-in already asked for the figures of the first drive; a later drive (a switch
// of workspace) empties both holders, drops any load on its way, and asks again.
void KorvaneApp::reloadQuotaForNewDrive()
{
    const auto* loaded = m_activeDrive.as<ActiveDriveLoaded>();
    if (!loaded || !m_session.is<Authenticated>() || loaded->drive.id == m_quotaDriveId)
        return;
    const bool first = m_quotaDriveId.isEmpty();
    m_quotaDriveId = loaded->drive.id;
    if (first)
        return;
    // The breakdown is asked for by the storage page only; one on screen is asked again.
    const bool breakdownShown = m_deps.quotaBreakdown && !m_deps.quotaBreakdown->is<QuotaBreakdownInitial>();
    forgetQuota();
    if (m_deps.quota)
        fireAndForget(m_deps.quota->load(), QStringLiteral("quota de l'organisation"));
    if (breakdownShown)
        fireAndForget(m_deps.quotaBreakdown->load(), QStringLiteral("répartition du stockage"));
}

void KorvaneApp::onUnauthenticated()
{
    surfaceWindowIfIntentPending();
    // The next account never sees this one's figures, not even from a load on its way.
    forgetQuota();
    m_quotaDriveId.clear();
    try {
        m_activeDrive.reset();
    } catch (const std::exception& error) {
        // The holder already shows no drive; only forgetting it on disk failed.
        qCWarning(lcRootView) << "remembered drive not forgotten:" << error.what();
    }
    // Nothing of the closed session is sent, fetched or listed under the next one: its
    // uploads stop and wait in the queue for the same account (another one signing in
    // sets them aside), its downloads are canceled and the panel empties.
    if (m_deps.uploadQueue)
        fireAndForget(m_deps.uploadQueue->suspend(), QStringLiteral("envois de la session fermee"));
    if (m_deps.downloads)
        fireAndForget(m_deps.downloads->cancelAll(), QStringLiteral("telechargements de la session fermee"));
    if (m_deps.downloadQueue)
        m_deps.downloadQueue->clearAll();
    if (m_deps.searchHistory) {
        const QStringList queries = m_deps.searchHistory->entries();
        for (const QString& query : queries)
            m_deps.searchHistory->remove(query);
    }
    // No picture of the previous user's files outlives the session.
    if (m_deps.thumbnails)
        m_deps.thumbnails->clearThumbnailCache();
    if (m_deps.syncStatus)
        m_deps.syncStatus->stop();
    // A count or a desktop notification of the previous account never shows after this.
    if (m_deps.notificationsBadge)
        m_deps.notificationsBadge->stop();
    if (m_deps.activityBadge)
        m_deps.activityBadge->stop();
    unbindSyncFromAccount();
}

void KorvaneApp::refreshBadgesOnReturn(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    if (m_deps.notificationsBadge)
        m_deps.notificationsBadge->resumed();
    if (m_deps.activityBadge)
        m_deps.activityBadge->resumed();
}

// Each drive that finishes loading is the one whose changes the cycles follow; starting
// the drive already followed does nothing.
void KorvaneApp::followActiveDriveWithSync()
{
    const auto* loaded = m_activeDrive.as<ActiveDriveLoaded>();
    if (!loaded || !std::holds_alternative<Authenticated>(m_session.state()))
        return;
    fireAndForget(m_deps.syncStatus->start(loaded->drive.id), QStringLiteral("synchronisation de l'espace actif"));
}

void KorvaneApp::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive && m_deps.syncStatus->currentDrive())
        fireAndForget(m_deps.syncStatus->syncOnce(), QStringLiteral("synchronisation au retour"));
}

// The tray follows the upload queue: an error once a task failed, busy while one is
// queued or uploading, idle otherwise.
void KorvaneApp::showUploadsInTray()
{
    m_deps.tray->updateState(trayStateOfUploads(m_deps.uploadQueue->state()));
}

// The engine owns the pause (the user's, or its own for a lost folder): the tray's item
// shows what it reports.
void KorvaneApp::followMirrorPauseInTray()
{
    m_deps.tray->setSyncPaused(m_deps.syncStatus->state().mirrorPause.paused());
}

void KorvaneApp::onLockChanged()
{
    const bool covered = m_appLock.state().showsLockScreen();
    m_lockScreen->setGeometry(rect());
    m_lockScreen->setVisible(covered);
    if (covered)
        m_lockScreen->raise();
}

void KorvaneApp::onThemeChanged()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app)
        ThemeApplier::applyAnimated(*app, window(), themeFor(m_theme.state(), m_systemPrefersDark));
}

// Every open page takes the new language at once: the catalogue is looked up through
// the ancestors, and each widget is told so that those that keep a text redraw it.
void KorvaneApp::onLocaleChanged()
{
    const QString code = m_deps.locale->state();
    AppL10n::provide(this, code);
    QLocale::setDefault(QLocale(code));
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        m_qtTranslator->deleteLater();
        m_qtTranslator = nullptr;
    }
    // Installing sends the language change to every widget of the application.
    if (QCoreApplication* app = QCoreApplication::instance())
        m_qtTranslator = QtTranslations::install(*app, code);
    if (!m_qtTranslator) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(this, &change);
        const QList<QWidget*> widgets = findChildren<QWidget*>();
        for (QWidget* widget : widgets)
            QCoreApplication::sendEvent(widget, &change);
    }
}

void KorvaneApp::toggleSyncPause()
{
    // The engine owns the pause: the tray's item follows what it reports.
    if (m_deps.syncStatus) {
        const MirrorPauseState& pause = m_deps.syncStatus->state().mirrorPause;
        if (pause.folderTrouble && !pause.userPaused) {
            // Only the user's answer in the window resumes a mirror whose folder went.
            if (m_deps.window) {
                try {
                    m_deps.window->show();
                } catch (const std::exception& error) {
                    qCDebug(lcRootView) << "window not shown for the sync folder:" << error.what();
                }
            }
            return;
        }
        if (m_deps.syncBinder)
            m_deps.syncBinder->setPaused(!pause.userPaused);
        return;
    }
    m_syncPaused = !m_syncPaused;
    if (m_deps.syncBinder)
        m_deps.syncBinder->setPaused(m_syncPaused);
    if (m_deps.tray)
        m_deps.tray->setSyncPaused(m_syncPaused);
}

void KorvaneApp::surfaceWindowIfIntentPending()
{
    if (!m_deps.launchIntents.pending())
        return;
    if (m_deps.window) {
        try {
            m_deps.window->show();
        } catch (const std::exception& error) {
            qCDebug(lcRootView) << "window not shown for the pending action:" << error.what();
        }
    }
    if (m_deps.notifier)
        m_deps.notifier->notify(SystemNotifier::applicationName, signInToFinish);
}

void KorvaneApp::enqueueSyncBind(std::function<QCoro::Task<>()> step)
{
    m_bindChain->enqueue(std::move(step));
}

void KorvaneApp::bindSyncToAccount(const AuthUser& user)
{
    SyncAccountBinder* binder = m_deps.syncBinder;
    if (!binder)
        return;
    enqueueSyncBind([binder, user] { return bindSyncStep(binder, user); });
}

void KorvaneApp::unbindSyncFromAccount()
{
    SyncAccountBinder* binder = m_deps.syncBinder;
    if (!binder)
        return;
    enqueueSyncBind([binder] { return unbindSyncStep(binder); });
}

} // namespace korvane

#include "moc_korvane_app.cpp"
