/*
 * Gathers the root view's services, state holders and actions from the locator into one bundle.
 * Required services are fetched directly; an optional one becomes a null pointer, or an empty
 * function for an action, when its type is not registered. Many closures keep only the locator's
 * address and look services up when they run, so the locator must outlive the bundle. The
 * coroutines are free functions taking arguments by value, because a coroutine lambda loses its
 * captures once its closure is destroyed. The file browser has a nested factory of its own, which
 * is then extended with the home gallery.
 */
#include "app/startup/root_view_dependencies.h"

#include "app/config/app_config.h"
#include "app/config/product_texts_config.h"
#include "app/locator/file_opener_factory.h"
#include "app/root/sync_account_binder.h"
#include "app/startup/collaboration_tabs.h"
#include "app/startup/docs_editor_actions.h"
#include "app/startup/header_search_wiring.h"
#include "app/startup/quick_access_wiring.h"
#include "app/startup/search_hit_opening.h"
#include "app/startup/preview_actions.h"
#include "app/startup/share_dialog_actions.h"
#include "app/startup/sync_banners_wiring.h"
#include "auth_session/auth_cubit.h"
#include "services/auth/jwt_active_context.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/korva_tray_service.h"
#include "desktop/system_notifier.h"
#include "core/intents/shell_launch_intents.h"
#include "core/locator/service_locator.h"
#include "services/update/update_checker.h"
#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/theme/theme_cubit.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "features/groups/domain/group_repository.h"
#include "features/admin/data/admin_antivirus_datasource.h"
#include "features/admin/data/dlp_admin_datasource.h"
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/application/org_quota_cubit.h"
#include "features/sharing/presentation/avatar_pictures.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "features/sharing/application/search_debounce_timer.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "features/download/application/download_manager.h"
#include "features/download/application/download_queue_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/domain/drive_repository.h"
#include "data_engine/drive_tree_store.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_clipboard.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/files_status_feed.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/item_pinning.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/presentation/mirror_pause_banner.h"
#include "design_system/toast/app_snackbar.h"
#include "l10n/app_l10n.h"
#include <QPointer>
#include <stdexcept>
#include "features/opener/application/opener_downloads.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/opener/application/selection_zip_downloader.h"
#include "features/opener/presentation/file_open_starter.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/pinning/application/pinning_service.h"
#include "features/pinning/presentation/cached_copy_opener.h"
#include "features/organizations/domain/organization_repository.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/application/shown_quota_cubit.h"
#include "features/quota/presentation/quota_gauge.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/sync/application/conflicts_count_cubit.h"
#include "features/security/domain/security_repository.h"
#include "features/shell/application/conflict_count_source.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/shell/application/shell_link_actions.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/local_folder_service.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/collaboration/data/favorites_remote_datasource.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/application/unread_badge_cubit.h"
#include "features/collaboration/data/activity_remote_datasource.h"
#include "features/collaboration/presentation/item_activity_tab.h"
#include "features/collaboration/presentation/notification_bell.h"
#include "features/search/application/search_cubit.h"
#include "features/search/data/search_history_store.h"
#include "features/trash/application/trash_cubit.h"
#include "features/trash/application/trash_restore_service.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/sync/data/shell_share_resolver.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "shared_models/files_repository.h"

#include <QDebug>

namespace korvane {

namespace {

// The pointer is borrowed from the locator and must not be deleted. Use it where the receiving
// field accepts null; the required services below go through get without a test.
template <typename T> T* registeredOrNull(ServiceLocator& locator)
{
    return locator.isRegistered<T>() ? &locator.get<T>() : nullptr;
}

// The drive id and the items are taken by value so that they live in the coroutine's frame until
// the download ends, even if the caller's own copies are gone by then.
QCoro::Task<QString> downloadArchive(SelectionZipDownloader* downloader, QString driveId, QList<DriveItem> items)
{
    const QString path = co_await downloader->download(std::move(driveId), std::move(items));
    co_return path;
}

QCoro::Task<> createShortcutThrough(
    FilesRemoteDatasource* remote, QString driveId, QString name, QString parentId, QString targetItemId)
{
    const DriveItemDto created = co_await remote->createShortcut(
        std::move(driveId), std::move(name), std::move(parentId), std::move(targetItemId));
    // The created item is dropped: the caller learns only that the call has ended, or receives its
    // exception.
    Q_UNUSED(created);
}

// Reduces the outcome to what the report holds: a count and one failure. With three restored
// entries and two failures, the report says 3 and carries only the first failure; the second is
// not passed on. Without failures, the report's failure keeps its default value.
QCoro::Task<TrashRestoreReport> restoreThroughTrash(TrashRestoreService* restorer, QList<DriveItem> items)
{
    const TrashRestoreOutcome outcome = co_await restorer->restoreAll(std::move(items));
    TrashRestoreReport report;
    report.restored = int(outcome.restored.size());
    if (!outcome.failures.isEmpty())
        report.failure = outcome.failures.first().second;
    co_return report;
}

// The bell opens the notifications in the signed-in frame it stands in.
void openNotificationsAbove(QWidget* bell)
{
    // The walk starts at the bell itself and stops at the nearest frame. The frame is looked for
    // at each click, so the bell can be made before it is placed in one; outside a frame, a click
    // does nothing.
    for (QWidget* widget = bell; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<RootScaffold*>(widget)) {
            frame->showKeyInLayout(QStringLiteral("notifications"), false);
            return;
        }
    }
}

std::function<QWidget*(QWidget*)> notificationBellFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<NotificationsBadgeCubit>())
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* parent) -> QWidget* {
        auto* bell = new NotificationBell(l->get<NotificationsBadgeCubit>(), parent);
        // The bell is also the connection's context object, so the connection ends with it and the
        // captured pointer is not used after its destruction.
        QObject::connect(bell, &QAbstractButton::clicked, bell, [bell] { openNotificationsAbove(bell); });
        return bell;
    };
}

// Gives a factory that makes a new holder at each call, owned by the caller, or an empty function
// when the type is not registered. The registration is tested once, here, and not again when the
// factory runs: a type registered later does not fill a factory that came back empty.
template <typename Holder> std::function<std::unique_ptr<Holder>()> holderFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<Holder>())
        return {};
    ServiceLocator* l = &locator;
    return [l] { return l->create<Holder>(); };
}

std::function<std::unique_ptr<RecentFilesCubit>()> recentFilesFactory(ServiceLocator& locator)
{
    return holderFactory<RecentFilesCubit>(locator);
}

// A file opened with its local application, once downloaded.
std::function<void(QWidget*, const DriveItem&)> localFileOpenAction(ServiceLocator& locator)
{
    // Only the downloads service is tested here. The opener itself is made at each opening, so
    // nothing of it is kept between two files.
    if (!locator.isRegistered<OpenerDownloads>())
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* context, const DriveItem& item) { startFileOpen(locator::makeFileOpener(*l), context, item); };
}

// A file opened from the browser: in the text viewer when it takes the file, else in the
// preview (which offers the online editor to office documents); without the viewers, with
// its local application. Editing is the item menu's own action.
std::function<void(QWidget*, const DriveItem&)> openFileAction(ServiceLocator& locator)
{
    // The editor action may be empty without closing this path, since the viewers depend on the
    // preview client alone. The result is empty only when neither the preview client nor the
    // downloads service is registered.
    if (std::function<void(QWidget*, const DriveItem&)> inApp = openInAppAction(locator, docsEditorAction(locator)))
        return inApp;
    return localFileOpenAction(locator);
}

// The viewers the quick-access lists open files in by their kind; what no viewer takes
// opens with its local application.
FileOpenHooks fileOpenHooks(ServiceLocator& locator)
{
    // Made once and used twice: the preview page gets a copy to offer the editor, and the hooks
    // get it to open documents there directly. Each hook may be empty on its own, so whoever calls
    // one has to test it first.
    std::function<void(QWidget*, const DriveItem&)> docs = docsEditorAction(locator);
    return FileOpenHooks {
        .openPreview = openPreviewAction(locator, docs),
        .openPdfReader = openPdfReaderAction(locator),
        .openTextViewer = openTextViewerAction(locator),
        .openDocsEditor = docs,
        .openLocally = localFileOpenAction(locator),
    };
}

// A search hit of the header field opens as on the search page; the field does not
// change when it is done.
std::function<void(QWidget*, const DriveItem&)> searchHitOpener(ServiceLocator& locator)
{
    // The task is fetched once and captured by value, so each hit chosen later starts it again.
    // The test below keeps an empty task from being wrapped in a function that would look callable
    // and throw when used.
    SearchHitOpenTask open = searchHitOpenTask(locator);
    if (!open)
        return {};
    return [open](QWidget* context, const DriveItem& item) {
        fireAndForget(open(context, item), QStringLiteral("resultat de recherche"));
    };
}

// The file browser page's services, looked up when the page is first built. The one
// browser holder lives as long as the copies of this function (the root view's).
// The browser's banner column shows the quota of the drive on screen; nothing without
// a holder.
std::function<QWidget*(QWidget*)> quotaGaugeFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<ShownQuotaCubit>())
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* parent) -> QWidget* {
        auto* gauge = new QuotaGauge(l->get<ShownQuotaCubit>(), parent);
        // The object name lets a style sheet or findChild single out this gauge among others of
        // the same class.
        gauge->setObjectName(QStringLiteral("browserQuotaGauge"));
        return gauge;
    };
}

std::function<FilesBrowserPageDependencies()> filesBrowserPageDependencies(ServiceLocator& locator)
{
    // A function object must be copyable to fit in std::function, which a captured unique_ptr
    // would prevent. The shared outer pointer solves this and gives all copies one slot: whichever
    // copy runs first fills it, and the others find the same browser. The browser is destroyed
    // with the last copy, so a page built from these dependencies must not outlive them.
    auto browser = std::make_shared<std::unique_ptr<FilesBrowserBloc>>();
    ServiceLocator* l = &locator;
    return [l, browser]() {
        // Only the first call creates the browser. A second call gives a new bundle, with its
        // optional services tested afresh, around the same browser and therefore the same browsing
        // state.
        if (!*browser)
            *browser = l->create<FilesBrowserBloc>();
        // Entries fetched with a plain get must be registered before the page is built; those
        // behind registeredOrNull or an isRegistered test may be missing, and the page then
        // receives null or an empty function. The make entries create a new holder or widget at
        // each call, unlike the services, which are shared.
        return FilesBrowserPageDependencies {
            .browser = **browser,
            .activeDrive = l->get<ActiveDriveCubit>(),
            .sort = l->get<FilesSortCubit>(),
            .viewMode = l->get<ViewModeCubit>(),
            .history = l->get<NavigationHistoryCubit>(),
            .typeFilter = l->get<FileTypeFilterController>(),
            .clock = l->get<Clock>(),
            .makeSelection = [l] { return l->create<SelectionCubit>(); },
            .makeDrivesList = [l] { return l->create<DrivesListCubit>(); },
            .session = &l->get<AuthCubit>(),
            .files = &l->get<FilesRepository>(),
            .clipboard = &l->get<FilesClipboard>(),
            .makeItemPermission = [l] { return l->create<ItemPermissionCubit>(); },
            .makeSelectionPermission = [l] { return l->create<SelectionPermissionCubit>(); },
            .uploads = registeredOrNull<UploadQueueCubit>(*l),
            .transfers = registeredOrNull<TransfersPanelController>(*l),
            .statusFeed = registeredOrNull<FilesStatusFeed>(*l),
            .thumbnails = &l->get<ThumbnailLoader>(),
            .pinning = registeredOrNull<ItemPinning>(*l),
            .revealer = registeredOrNull<ItemRevealer>(*l),
            .pinnedItems = registeredOrNull<PinnedItemsCubit>(*l),
            .openFile = openFileAction(*l),
            .openDocsEditor = docsEditorAction(*l),
            .downloadZip = l->isRegistered<SelectionZipDownloader>()
                ? std::function<QCoro::Task<QString>(QString, QList<DriveItem>)>(
                    [l](QString driveId, QList<DriveItem> items) {
                        // The lambda is not a coroutine itself: it only starts one, whose
                        // arguments are moved into its own frame. The downloader is looked up when
                        // a download is asked for.
                        return downloadArchive(&l->get<SelectionZipDownloader>(), std::move(driveId), std::move(items));
                    })
                : std::function<QCoro::Task<QString>(QString, QList<DriveItem>)>(),
            .makeSyncBanners = syncBannersFactory(*l),
            .createShortcut =
                [l](QString driveId, QString name, QString parentId, QString targetItemId) {
                    // All four strings are moved on into the coroutine, which keeps them until the
                    // remote call has ended.
                    return createShortcutThrough(&l->get<FilesRemoteDatasource>(), std::move(driveId),
                        std::move(name), std::move(parentId), std::move(targetItemId));
                },
            .makeNotificationBell = notificationBellFactory(*l),
            .makeHeaderSearch = headerSearchFactory(*l, searchHitOpener(*l)),
            .makeActivityTab = l->isRegistered<ActivityRemoteDatasource>()
                ? std::function<QWidget*(const DriveItem&, QWidget*)>([l](const DriveItem& item, QWidget* parent) {
                      // Only the item's id is handed to the tab, so the item passed in need not
                      // outlive this call.
                      return new ItemActivityTab(l->get<ActivityRemoteDatasource>(), item.id, parent);
                  })
                : std::function<QWidget*(const DriveItem&, QWidget*)>(),
            .shareItem = shareDialogAction(*l),
            .openLinkSettings = shareDialogAction(*l, ShareHubFocus::link),
            .openLinkPassword = shareDialogAction(*l, ShareHubFocus::linkPassword),
            .openLinkExpiry = shareDialogAction(*l, ShareHubFocus::linkExpiry),
            .transferOwnership = transferOwnershipAction(*l),
            .starItem = l->isRegistered<FavoritesRemoteDatasource>()
                ? std::function<QCoro::Task<>(QString, QString)>([l](QString driveId, QString itemId) {
                      return l->get<FavoritesRemoteDatasource>().star(std::move(driveId), std::move(itemId));
                  })
                : std::function<QCoro::Task<>(QString, QString)>(),
            .restoreFromTrash = l->isRegistered<TrashRestoreService>()
                ? std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem>)>([l](QList<DriveItem> items) {
                      // The items are moved into the coroutine, so the caller may change its
                      // selection while the restore is still running.
                      return restoreThroughTrash(&l->get<TrashRestoreService>(), std::move(items));
                  })
                : std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem>)>(),
            .makeSharesTab = sharesTabFactory(*l),
            .collaborationTabs = withPreviewImage(collaborationTabsFactory(*l), *l),
            .makeQuotaGauge = quotaGaugeFactory(*l),
        };
    };
}

// The same services with the recent items' gallery above a drive's root.
std::function<FilesBrowserPageDependencies()> withHomeGallery(
    std::function<FilesBrowserPageDependencies()> files, ServiceLocator& locator)
{
    // Only the address is captured, since the reference parameter ends with this call while the
    // returned function runs later.
    ServiceLocator* l = &locator;
    return [files, l]() {
        // The copied function shares its browser slot with the original, so the gallery acts on
        // the same browser as the page. The bundle has to be complete before the gallery is made,
        // because the gallery's open, details, share and star actions are taken from it.
        FilesBrowserPageDependencies page = files();
        // The page is a local passed by reference, and homeGalleryFactory copies out what it needs
        // before returning. Without a registered recent files holder, the result is empty and the
        // page has no gallery.
        page.makeHomeGallery = homeGalleryFactory(recentFilesFactory(*l), page, fileOpenHooks(*l));
        return page;
    };
}

// The answer of the folder service is passed on unchanged, so the caller can tell a folder that
// did not open from one that did.
QCoro::Task<bool> openSyncFolder(LocalFolderService* folders)
{
    const bool opened = co_await folders->openInExplorer();
    co_return opened;
}

// The error thrown for a paused mirror is stored in the task and reaches whoever awaits it, so the
// pause shows up as a failed action. An error of the rescan itself takes the same way.
QCoro::Task<> rescanMirror(RealLocalSyncEngine* mirror)
{
    // A paused mirror pulls nothing: the rail says so rather than that sync started.
    if (mirror->isPaused())
        throw std::runtime_error("la synchronisation du dossier local est en pause");
    co_await mirror->rescanAll();
}

// An empty optional is passed on as it is, so the caller has to handle a workspace type that is
// not known.
QCoro::Task<std::optional<QString>> tokenWorkspaceType(JwtActiveContext* context)
{
    const std::optional<QString> type = co_await context->currentWorkspaceType();
    co_return type;
}

QCoro::Task<std::optional<QString>> throttledUpdateVersion(UpdateChecker* checker)
{
    const std::optional<UpdateAvailable> available = co_await checker->checkThrottled();
    // Only the version string leaves this function. An empty optional means that the throttled
    // check reported no update; an exception from it is not caught here.
    co_return available ? std::optional<QString>(available->manifest.version) : std::nullopt;
}

// The services behind these actions are made on first use, not with the root view.
std::function<QCoro::Task<bool>()> openLocalFolderAction(ServiceLocator& locator)
{
    if (!locator.isRegistered<LocalFolderService>())
        return {};
    ServiceLocator* l = &locator;
    // The lookup stands inside the lambda on purpose: moved out of it, the service would be
    // fetched while the root view is being assembled.
    return [l] { return openSyncFolder(&l->get<LocalFolderService>()); };
}

std::function<QCoro::Task<>()> rescanAction(ServiceLocator& locator)
{
    if (!locator.isRegistered<RealLocalSyncEngine>())
        return {};
    ServiceLocator* l = &locator;
    // The pause is tested inside rescanMirror at each call, not here, so one action stays right
    // while the mirror is paused and resumed.
    return [l] { return rescanMirror(&l->get<RealLocalSyncEngine>()); };
}

std::function<QCoro::Task<std::optional<QString>>()> workspaceTypeReader(ServiceLocator& locator)
{
    if (!locator.isRegistered<JwtActiveContext>())
        return {};
    ServiceLocator* l = &locator;
    // The context is asked again at each call and nothing is kept here, so the answer follows a
    // change of workspace.
    return [l] { return tokenWorkspaceType(&l->get<JwtActiveContext>()); };
}

std::function<QCoro::Task<std::optional<QString>>()> updateCheck(ServiceLocator& locator)
{
    if (!locator.isRegistered<UpdateChecker>())
        return {};
    ServiceLocator* l = &locator;
    // Uses the throttled check, as opposed to the settings page, whose button goes through
    // checkForUpdate and the plain one.
    return [l] { return throttledUpdateVersion(&l->get<UpdateChecker>()); };
}

// The product website is the origin of the public-share pages: the same service's
// public face, and an address the build already declares.
QCoro::Task<std::optional<QString>> tokenActiveOrganization(JwtActiveContext* context)
{
    // As with the workspace type, an empty optional is passed on and means that there is no active
    // organization to use.
    const std::optional<QString> organization = co_await context->currentActiveOrgId();
    co_return organization;
}

std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationReader(ServiceLocator& locator)
{
    if (!locator.isRegistered<JwtActiveContext>())
        return {};
    ServiceLocator* l = &locator;
    return [l] { return tokenActiveOrganization(&l->get<JwtActiveContext>()); };
}

QUrl productWebsiteOf(const QString& publicShareUrl)
{
    const QUrl url(publicShareUrl);
    // An address with another scheme, or without a host, gives an empty URL; the caller must test
    // for it before offering the website. The test comes first so that no half-filled origin is
    // ever built.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    // Built from nothing rather than by trimming the share address, so that user info, query and
    // fragment cannot slip through. A share address on port 8443 with the path /s/abc keeps its
    // scheme, host and port 8443, and its path becomes a single slash.
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    // An address that names no port gives -1 here, and setting -1 leaves the port unset, so the
    // default one applies.
    origin.setPort(url.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}

std::function<std::unique_ptr<NotificationsListCubit>()> notificationsListFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<NotificationsListCubit>())
        return {};
    ServiceLocator* l = &locator;
    // Each call makes a separate list holder that belongs to the caller, whereas the badge's
    // holder is one shared service.
    return [l] { return l->create<NotificationsListCubit>(); };
}

std::function<std::unique_ptr<ActivityFeedCubit>()> activityFeedFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<ActivityFeedCubit>())
        return {};
    ServiceLocator* l = &locator;
    // Made when the feed is needed and owned by the caller, so two feeds do not share their state.
    return [l] { return l->create<ActivityFeedCubit>(); };
}

// One search holder per group detail page, over the sharing feature's service.
std::function<std::unique_ptr<RecipientSearchCubit>()> recipientSearchFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<ShareRemoteDatasource>())
        return {};
    ServiceLocator* l = &locator;
    // Made directly instead of through the locator, which is why the test above is on the service
    // and not on the holder's own type. The service and the clock stay with the locator.
    return [l] { return std::make_unique<RecipientSearchCubit>(l->get<ShareRemoteDatasource>(), l->get<Clock>()); };
}

std::function<std::unique_ptr<FavoritesCubit>()> favoritesFactory(ServiceLocator& locator)
{
    if (!locator.isRegistered<FavoritesCubit>())
        return {};
    ServiceLocator* l = &locator;
    // The holder belongs to the caller and is separate from the star action of the browser, which
    // goes straight to the remote service.
    return [l] { return l->create<FavoritesCubit>(); };
}

QCoro::Task<std::optional<DriveItem>> cachedDriveItem(LocalDriveRepository* cache, QString itemId)
{
    // The result may be empty, unlike that of permalinkItem below, which returns an item or
    // throws.
    std::optional<DriveItem> cached = co_await cache->cachedItem(std::move(itemId));
    co_return cached;
}

// A notification's item id is read as a permalink token, which names the drive too.
QCoro::Task<DriveItem> permalinkItem(FilesRemoteDatasource* remote, QString itemId)
{
    // The order is fixed: the first answer supplies both the drive id and the item id that the
    // second request needs. If the token cannot be resolved, the exception leaves from here and no
    // item is requested.
    const PermalinkTarget target = co_await remote->resolvePermalink(std::move(itemId));
    const DriveItemDto item = co_await remote->getItem(target.driveId, target.itemId);
    // Converted before it leaves, so that callers handle the same item type whether it came from
    // the cache or from the server.
    co_return item.toDomain();
}

QCoro::Task<UpdateStatus> checkForUpdate(UpdateChecker* checker)
{
    // The whole status is returned, not only a version as in throttledUpdateVersion, so the
    // settings card can also show results other than an available update.
    const UpdateStatus status = co_await checker->check();
    co_return status;
}

// The holders and services the settings page follows; the pages of other features and
// the way back are added where the page is placed.
std::function<SettingsPageDependencies()> settingsPageDependencies(ServiceLocator& locator)
{
    ServiceLocator* l = &locator;
    // Runs each time the page's dependencies are asked for, so the optional services are tested
    // then and not when the root view is assembled.
    return [l] {
        UpdateCard::Check check;
        // Without a checker the function stays empty, and that is how the card learns that it
        // cannot check. The checker is fetched here once and its pointer captured, so a later
        // check does not go through the locator again.
        if (l->isRegistered<UpdateChecker>())
            check = [checker = &l->get<UpdateChecker>()] { return checkForUpdate(checker); };
        return SettingsPageDependencies {
            .session = l->get<AuthCubit>(),
            .locale = l->get<LocaleCubit>(),
            .notifications = l->get<NotificationsPreferencesCubit>(),
            .theme = l->get<ThemeCubit>(),
            .activeDrive = &l->get<ActiveDriveCubit>(),
            .appLock = &l->get<AppLockCubit>(),
            .biometrics = registeredOrNull<BiometricService>(*l),
            .conflicts = registeredOrNull<ConflictsCountCubit>(*l),
            .maintenance = registeredOrNull<DeviceMaintenance>(*l),
            .version = [] { return InstalledVersion { AppConfig::applicationVersion(), AppConfig::buildNumber() }; },
            .checkForUpdate = std::move(check),
            .texts = compiledProductTexts(),
        };
    };
}

} // namespace

KorvaneAppDependencies rootViewDependencies(ServiceLocator& locator)
{
    // Every avatar of the window asks the application's one cache of pictures: the
    // recipients' avatars directly, the others through the loader installed here.
    if (locator.isRegistered<AvatarPictures>()) {
        // Both installations depend on the cache being registered; without it, neither is made
        // here. They come before the bundle is returned, and so before a window can be built from
        // it and ask for its first avatar.
        AvatarPictures::install(&locator.get<AvatarPictures>());
        AppAvatar::installImageLoader(&loadTrustedAvatarPicture);
    }
    // The plain get entries must all be registered by now, whereas the factories below postpone
    // their lookups. C++ requires designated initializers to follow the order in which the fields
    // are declared, so a new entry has to go at its field's place. The entries are also evaluated
    // in that order, which is therefore the order of the direct lookups.
    return KorvaneAppDependencies {
        .session = locator.get<AuthCubit>(),
        .activeDrive = locator.get<ActiveDriveCubit>(),
        .appLock = locator.get<AppLockCubit>(),
        .deviceIntegrity = locator.get<DeviceIntegrityCubit>(),
        .theme = locator.get<ThemeCubit>(),
        .launchIntents = locator.get<ShellLaunchIntents>(),
        .passwordReset = locator.get<AuthRemoteDatasource>(),
        .uploadQueue = registeredOrNull<UploadQueueCubit>(locator),
        .tray = registeredOrNull<KorvaTrayService>(locator),
        .syncBinder = registeredOrNull<SyncAccountBinder>(locator),
        .window = registeredOrNull<DesktopWindowController>(locator),
        .notifier = registeredOrNull<SystemNotifier>(locator),
        .accountSecurity = &locator.get<SecurityRepository>(),
        .clock = &locator.get<Clock>(),
        .database = registeredOrNull<AppDatabase>(locator),
        .accountState = registeredOrNull<AccountStateStore>(locator),
        .makeE2eeKeys = [services = &locator] { return services->create<E2eeKeysCubit>(); },
        .downloads = registeredOrNull<DownloadManager>(locator),
        .downloadQueue = registeredOrNull<DownloadQueueCubit>(locator),
        .searchHistory = registeredOrNull<SearchHistoryStore>(locator),
        .pinning = registeredOrNull<PinningService>(locator),
        .cachedCopies = registeredOrNull<CachedCopyOpener>(locator),
        .thumbnails = registeredOrNull<ThumbnailLoader>(locator),
        .conflicts = registeredOrNull<ConflictDetector>(locator),
        .filesBrowser = withHomeGallery(filesBrowserPageDependencies(locator), locator),
        .rail = registeredOrNull<ContextRailController>(locator),
        .conflictCount = registeredOrNull<ConflictCountSource>(locator),
        .makeWorkspacePreview = [services = &locator] { return services->create<WorkspacePreviewCubit>(); },
        .openLocalFolder = openLocalFolderAction(locator),
        .rescanAll = rescanAction(locator),
        .workspaceType = workspaceTypeReader(locator),
        .availableUpdate = updateCheck(locator),
        .shareResolver = registeredOrNull<ShellShareResolver>(locator),
        .linkActions = registeredOrNull<ShellLinkActions>(locator),
        .syncStatus = registeredOrNull<SyncStatusCubit>(locator),
        .quota = registeredOrNull<QuotaSummaryCubit>(locator),
        .shownQuota = registeredOrNull<ShownQuotaCubit>(locator),
        .quotaBreakdown = registeredOrNull<QuotaBreakdownCubit>(locator),
        .organizations = registeredOrNull<OrganizationRepository>(locator),
        .activeOrganizationId = activeOrganizationReader(locator),
        .groups = registeredOrNull<GroupRepository>(locator),
        .adminAntivirus = registeredOrNull<AdminAntivirusDatasource>(locator),
        .dlpAdmin = registeredOrNull<DlpAdminDatasource>(locator),
        .makeRecipientSearch = recipientSearchFactory(locator),
        .makeSharingPolicies = holderFactory<SharingPoliciesCubit>(locator),
        .makeWatermark = holderFactory<WatermarkCubit>(locator),
        .makeGroupQuotas = holderFactory<GroupQuotasCubit>(locator),
        .makeOrgQuota = holderFactory<OrgQuotaCubit>(locator),
        .webhooksAdmin = registeredOrNull<WebhooksAdminDatasource>(locator),
        .publicLinks = registeredOrNull<PublicConsumerRemoteDatasource>(locator),
        .publicThumbnails = registeredOrNull<PublicThumbnailCache>(locator),
        .productWebsite = productWebsiteOf(AppConfig::compiledValues().publicShareUrl),
        .notificationsBadge = registeredOrNull<NotificationsBadgeCubit>(locator),
        .activityBadge = registeredOrNull<UnreadBadgeCubit>(locator),
        .makeNotificationsList = notificationsListFactory(locator),
        .makeActivityFeed = activityFeedFactory(locator),
        .makeFavorites = favoritesFactory(locator),
        .makeSharedWithMe = holderFactory<SharedWithMeCubit>(locator),
        .makeSharedByMe = holderFactory<SharedByMeCubit>(locator),
        .makeRecentFiles = recentFilesFactory(locator),
        .fileOpenHooks = fileOpenHooks(locator),
        .makeSearch = locator.isRegistered<SearchCubit>()
            ? std::function<std::unique_ptr<SearchCubit>()>([l = &locator] { return l->create<SearchCubit>(); })
            : std::function<std::unique_ptr<SearchCubit>()>(),
        .openSearchHit = searchHitOpenTask(locator),
        .makeTrash = locator.isRegistered<TrashCubit>()
            ? std::function<std::unique_ptr<TrashCubit>()>([l = &locator] { return l->create<TrashCubit>(); })
            : std::function<std::unique_ptr<TrashCubit>()>(),
        .cachedItem = [services = &locator](QString itemId) {
            // The repository is looked up when an item is asked for, and the id is moved into the
            // coroutine so that it outlives this call.
            return cachedDriveItem(&services->get<LocalDriveRepository>(), std::move(itemId));
        },
        .remoteItem = [services = &locator](QString itemId) {
            // Goes to the server with two requests in a row, so it costs more than cachedItem and
            // can fail with an exception.
            return permalinkItem(&services->get<FilesRemoteDatasource>(), std::move(itemId));
        },
        .locale = &locator.get<LocaleCubit>(),
        .notificationPreferences = &locator.get<NotificationsPreferencesCubit>(),
        .settingsPage = settingsPageDependencies(locator),
    };
}

} // namespace korvane
