#pragma once

#include "app/startup/search_hit_opening.h"
#include "features/collaboration/presentation/open_by_kind.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/settings/presentation/settings_page.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class ActiveDriveCubit;
class ActivityFeedCubit;
class RecentFilesCubit;
class SharedByMeCubit;
class SharedWithMeCubit;
class FavoritesCubit;
class AccountStateStore;
class AppDatabase;
class AppLockCubit;
class AuthCubit;
class GroupRepository;
class AdminAntivirusDatasource;
class DlpAdminDatasource;
class GroupQuotasCubit;
class WebhooksAdminDatasource;
class RecipientSearchCubit;
class Clock;
class ConflictDetector;
class CachedCopyOpener;
class ConflictCountSource;
class ContextRailController;
class DownloadManager;
class DownloadQueueCubit;
class DesktopWindowController;
class DeviceIntegrityCubit;
class E2eeKeysCubit;
class KorvaTrayService;
class LocaleCubit;
class NotificationsPreferencesCubit;
class NotificationsBadgeCubit;
class NotificationsListCubit;
class UnreadBadgeCubit;
class PasswordResetRequester;
class PublicConsumerRemoteDatasource;
class PublicThumbnailCache;
class SecurityRepository;
class PinningService;
class QuotaSummaryCubit;
class ShownQuotaCubit;
class QuotaBreakdownCubit;
class OrgQuotaCubit;
class OrganizationRepository;
class ShellLaunchIntents;
class ShellLinkActions;
class ShellShareResolver;
class SyncAccountBinder;
class SyncStatusCubit;
class WorkspacePreviewCubit;
class SystemNotifier;
class ThemeCubit;
class SearchCubit;
class SearchHistoryStore;
class SharingPoliciesCubit;
class WatermarkCubit;
class ThumbnailLoader;
class TrashCubit;
class UploadQueueCubit;

// What the root view works with, resolved once where the application is composed, so
// that no handler of the root view looks a service up. Everything outlives the root
// view; the desktop pieces and the sync binder may be absent (null).
struct KorvaneAppDependencies {
    AuthCubit& session;
    ActiveDriveCubit& activeDrive;
    AppLockCubit& appLock;
    DeviceIntegrityCubit& deviceIntegrity;
    ThemeCubit& theme;
    ShellLaunchIntents& launchIntents;
    // The sign-in page's forgot-password request.
    PasswordResetRequester& passwordReset;
    // Obtained at start, so that uploads a crash or a restart interrupted resume.
    UploadQueueCubit* uploadQueue = nullptr;
    KorvaTrayService* tray = nullptr;
    // Provided by the sync engine; without one the root view binds nothing.
    SyncAccountBinder* syncBinder = nullptr;
    DesktopWindowController* window = nullptr;
    SystemNotifier* notifier = nullptr;
    // The account security page's calls and the clock of its relative times; without
    // them the page has no route.
    SecurityRepository* accountSecurity = nullptr;
    const Clock* clock = nullptr;
    // The local cache: a file found damaged and recreated is told to the user once.
    AppDatabase* database = nullptr;
    // Makes the local tables the signed-in account's before anything of its session
    // reads them; absent, they are shared by whoever signs in.
    AccountStateStore* accountState = nullptr;
    // A new state holder for the encryption keys page; empty leaves the page out.
    std::function<std::unique_ptr<E2eeKeysCubit>()> makeE2eeKeys;
    // The download queue, taken up again once a user is signed in; the pinned screen's
    // services. Absent in tests that need none.
    DownloadManager* downloads = nullptr;
    // The downloads the transfers panel lists beside the uploads.
    DownloadQueueCubit* downloadQueue = nullptr;
    // The recent queries of the search field, forgotten at sign-out: the next account
    // never sees what this one looked for.
    SearchHistoryStore* searchHistory = nullptr;
    PinningService* pinning = nullptr;
    CachedCopyOpener* cachedCopies = nullptr;
    // The thumbnails' caches, emptied at sign-out.
    ThumbnailLoader* thumbnails = nullptr;
    // The conflicts screen lists and resolves through its store.
    ConflictDetector* conflicts = nullptr;
    // What the file browser page on "/" works with; resolved when the page is first
    // built (the browser holder is made once and kept for the root view's life).
    std::function<FilesBrowserPageDependencies()> filesBrowser;
    // The signed-in frame around the branches; without the rail controller the branch
    // pages show alone.
    ContextRailController* rail = nullptr;
    // Provided by the conflicts subsystem; without it the rail has no conflicts entry.
    ConflictCountSource* conflictCount = nullptr;
    // One preview holder per card of the workspaces overview; empty leaves the page out.
    std::function<std::unique_ptr<WorkspacePreviewCubit>()> makeWorkspacePreview;
    // The sync folder in the file manager, a full pass of the mirror, and the workspace
    // type of the stored token; each may be absent.
    std::function<QCoro::Task<bool>()> openLocalFolder;
    std::function<QCoro::Task<>()> rescanAll;
    std::function<QCoro::Task<std::optional<QString>>()> workspaceType;
    // The throttled update check once the frame is shown: the version of a newer
    // release, or none.
    std::function<QCoro::Task<std::optional<QString>>()> availableUpdate;
    // The root layout carries out launch intents with these; without the resolver the
    // intents stay pending.
    ShellShareResolver* shareResolver = nullptr;
    ShellLinkActions* linkActions = nullptr;
    // The sync cycles of the active drive: started for each loaded drive, stopped at
    // sign-out, asked for a pass when the application comes back to the foreground; the
    // tray shows its mode. Absent: no cycle runs.
    SyncStatusCubit* syncStatus = nullptr;
    // The tenant's quota summary, loaded once a user is signed in and again, debounced,
    // after uploads end.
    QuotaSummaryCubit* quota = nullptr;
    // The figure of the drive on screen, for the rail's gauge.
    ShownQuotaCubit* shownQuota = nullptr;
    // The tenant's files by category for the storage page. Both quota holders are
    // emptied at sign-out and when the workspace changes.
    QuotaBreakdownCubit* quotaBreakdown = nullptr;
    // The organization and invitation pages; the active organization of the access token.
    OrganizationRepository* organizations = nullptr;
    std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId;
    // The groups pages and the administration console; the add-member search of a group.
    GroupRepository* groups = nullptr;
    // The console's antivirus and data-loss-prevention pages; without them, no row.
    AdminAntivirusDatasource* adminAntivirus = nullptr;
    DlpAdminDatasource* dlpAdmin = nullptr;
    std::function<std::unique_ptr<RecipientSearchCubit>()> makeRecipientSearch;
    // The console's sharing policies and watermark pages; absent, their rows are not listed.
    std::function<std::unique_ptr<SharingPoliciesCubit>()> makeSharingPolicies;
    std::function<std::unique_ptr<WatermarkCubit>()> makeWatermark;
    // The console's group quotas page (with `groups` and `activeOrganizationId`), and its
    // organization storage page (with `makeGroupQuotas` and `quotaBreakdown`).
    std::function<std::unique_ptr<GroupQuotasCubit>()> makeGroupQuotas;
    std::function<std::unique_ptr<OrgQuotaCubit>()> makeOrgQuota;
    // The webhooks page of the administration console.
    WebhooksAdminDatasource* webhooksAdmin = nullptr;
    // The sign-in page already on screen (the first frame of a start), which the first
    // visit of the sign-in route takes into `host`; null once taken, or without one.
    std::function<QWidget*(QWidget* host)> adoptSignInPage;
    // The anonymous interface of public links, for the pages of "/p", "/p/<token>" and
    // "/share/<token>"; without it those paths have no page. The product website their
    // footer opens (https only).
    PublicConsumerRemoteDatasource* publicLinks = nullptr;
    // Shared folders' thumbnail pictures, kept for the run (anonymous, so kept across sign-out).
    PublicThumbnailCache* publicThumbnails = nullptr;
    QUrl productWebsite;
    // Notifications and activity: the two badges, started at sign-in and stopped at
    // sign-out; the pages' holders; a notification's item looked up in the local cache,
    // then on the service. Without the factories the pages are left out.
    NotificationsBadgeCubit* notificationsBadge = nullptr;
    UnreadBadgeCubit* activityBadge = nullptr;
    std::function<std::unique_ptr<NotificationsListCubit>()> makeNotificationsList;
    std::function<std::unique_ptr<ActivityFeedCubit>()> makeActivityFeed;
    // The starred items' page; left out without it.
    std::function<std::unique_ptr<FavoritesCubit>()> makeFavorites;
    // The shares' branch ("Partages") and the recent files' branch; each left out
    // without its holders. The in-application viewers a file of these lists opens in;
    // one left empty opens its files with their local application.
    std::function<std::unique_ptr<SharedWithMeCubit>()> makeSharedWithMe;
    std::function<std::unique_ptr<SharedByMeCubit>()> makeSharedByMe;
    std::function<std::unique_ptr<RecentFilesCubit>()> makeRecentFiles;
    FileOpenHooks fileOpenHooks;
    // The search and trash pages' holders; each page is left out without its own.
    std::function<std::unique_ptr<SearchCubit>()> makeSearch;
    // A file hit of the search page; without it the page opens no file.
    SearchHitOpenTask openSearchHit;
    std::function<std::unique_ptr<TrashCubit>()> makeTrash;
    std::function<QCoro::Task<std::optional<DriveItem>>(QString itemId)> cachedItem;
    std::function<QCoro::Task<DriveItem>(QString itemId)> remoteItem;
    // The interface language and the notification choices, held for the process: the
    // root view applies the language and loads the choices once. The settings pages'
    // holders and services; without them "/settings" shows the account security page.
    LocaleCubit* locale = nullptr;
    NotificationsPreferencesCubit* notificationPreferences = nullptr;
    std::function<SettingsPageDependencies()> settingsPage;
};

} // namespace korvane
