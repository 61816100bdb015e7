/*
 * Registers the builders behind opening files and handling links. A write-back tracker is
 * connected, while it is being built, to the application state and to the session, so it follows
 * neither before its first lookup. Pinned files get their opener from makeFileOpener, and the link
 * actions join the two sharing data sources with the notifier, the clipboard and the desktop's URL
 * handler. Optional services are tested inside the builders, so what counts is what is registered
 * at the first lookup.
 */
#include "app/config/app_config.h"
#include "app/locator/file_opener_factory.h"
#include "app/locator/registrations.h"
#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/sync_journal_store.h"
#include "desktop/system_notifier.h"
#include "features/download/application/download_manager.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "features/opener/application/download_manager_opener_downloads.h"
#include "features/opener/application/selection_zip_downloader.h"
#include "features/pinning/presentation/write_back_copy_opener.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/shell/application/shell_link_actions.h"
#include "platform_adapter/platform_paths.h"
#include "services/network/http_client.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSet>
#include <QUrl>
#include <QUuid>

namespace korvane::locator {

namespace {

// Files opened from the cache are checked for edits whenever the application comes
// back to the foreground, once the first one is tracked.
void followApplicationState(CacheWriteBackTracker& tracker)
{
    // The cast gives null when there is no application object or only a QCoreApplication, which
    // has no applicationStateChanged signal. The tracker then works without the check on
    // activation.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // The tracker is the context object, so the connection ends with it and the captured pointer
    // is not used afterwards.
    QObject::connect(
        application, &QGuiApplication::applicationStateChanged, &tracker, [tracker = &tracker](Qt::ApplicationState s) {
            // Changes to inactive, hidden or suspended are ignored; only the return to active
            // triggers the check.
            if (s == Qt::ApplicationActive)
                tracker->onApplicationActivated();
        });
}

// The edits of files opened by one account go to its outbox only.
void followSignedInAccount(CacheWriteBackTracker& tracker, AuthCubit& session)
{
    // The account is read from the session's current state and not from a signal argument, so the
    // same lambda serves for the first call and for later changes. States other than Authenticated
    // leave the tracker on the account it already follows.
    const auto follow = [tracker = &tracker, session = &session] {
        if (const auto* authenticated = session->as<Authenticated>())
            tracker->followAccount(authenticated->user.sub);
    };
    // The session may already be signed in when the tracker is built, and no signal would then
    // announce it, hence this direct call before connecting.
    follow();
    QObject::connect(&session, &AuthCubit::stateChanged, &tracker, follow);
}

} // namespace

void registerOpenerAndLinks(ServiceLocator& locator)
{
    locator.registerLazySingleton<OpenerDownloads>(
        [](ServiceLocator& l) { return std::make_shared<DownloadManagerOpenerDownloads>(l.get<DownloadManager>()); });
    locator.registerLazySingleton<CacheWriteBackTracker>([](ServiceLocator& l) {
        auto tracker = std::make_shared<CacheWriteBackTracker>(
            l.get<LocalDriveRepository>(), l.get<SyncJournalStore>(), l.get<Clock>());
        followApplicationState(*tracker);
        if (l.isRegistered<AuthCubit>())
            followSignedInAccount(*tracker, l.get<AuthCubit>());
        return tracker;
    });
    // Pinned files open as the browser's do, so that their edits are written back too.
    locator.registerLazySingleton<CachedCopyOpener>([](ServiceLocator& l) {
        // The opener is made when the callback runs, so looking up CachedCopyOpener does not yet
        // build what makeFileOpener needs. The locator must outlive this object.
        ServiceLocator* services = &l;
        return std::make_shared<WriteBackCopyOpener>([services] { return makeFileOpener(*services); });
    });
    locator.registerLazySingleton<SelectionZipDownloader>([](ServiceLocator& l) {
        return std::make_shared<SelectionZipDownloader>(
            l.get<FilesRemoteDatasource>(), l.get<PlatformPaths>(), l.get<Clock>());
    });
    locator.registerLazySingleton<ShareRemoteDatasource>(
        [](ServiceLocator& l) {
            // The generator returns a new random identifier at each call, in the form without
            // braces: 36 characters instead of 38.
            return std::make_shared<ShareRemoteDatasource>(
                l.get<HttpClient>(), [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); });
        });
    locator.registerLazySingleton<PublicLinkRemoteDatasource>(
        [](ServiceLocator& l) {
            return std::make_shared<PublicLinkRemoteDatasource>(
                l.get<HttpClient>(), [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); });
        });
    locator.registerLazySingleton<ShellLinkActions>([](ServiceLocator& l) {
        const AppConfig config;
        // Kept in a named list so that begin() and end() below belong to the same object. The set
        // drops duplicates: a host listed twice counts once.
        const QStringList hosts = config.docsEditorHosts();
        // Resolved once, when the actions are built: a notifier registered after that would not be
        // picked up.
        SystemNotifier* notifier = l.isRegistered<SystemNotifier>() ? &l.get<SystemNotifier>() : nullptr;
        return std::make_shared<ShellLinkActions>(
            l.get<PublicLinkRemoteDatasource>(), l.get<ShareRemoteDatasource>(),
            PublicLinkUrl(config.publicShareUrl(), QSet<QString>(hosts.begin(), hosts.end())), l.get<Clock>(),
            [notifier](const QString& title, const QString& body) {
                // Without a notifier the message is dropped and the action goes on.
                if (notifier)
                    notifier->notify(title, body);
            },
            [](const QString& text) {
                // The clipboard is asked for at each copy, and a null one leaves the text uncopied
                // without an error.
                if (QClipboard* clipboard = QGuiApplication::clipboard())
                    clipboard->setText(text);
            },
            [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); });
    });
}

} // namespace korvane::locator
