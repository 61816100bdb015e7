/*
 * Moves the browser from folder to folder and publishes each result as its state. A navigation
 * renews m_newest, finds the target folder, reads its children from the local database, and gives
 * up after a wait if a newer navigation has started. It then publishes the listing, attaches a
 * live query to the folder and starts a background refresh, so later changes reach the screen
 * through the database and onFolderItemsUpdated(). Opening a root, a folder or a crumb also adds a
 * history entry, while a history step only moves the cursor.
 */
#include "features/files/application/files_browser_navigation.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/live_query.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/browser_cache_steps.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/data/files_log.h"
#include "shared_models/failure.h"
#include "shared_models/files_repository.h"

#include <exception>
#include <optional>
#include <utility>

namespace korvane {

namespace {

using browser_cache::childrenOf;
using browser_cache::storeQuietly;

const QString kRootCrumbFallback = QStringLiteral("Root");

// Folders reached by the history and their parents pass through here too, so an unnamed one still
// gets a visible crumb.
Breadcrumb crumbWithFallback(const DriveItem& folder)
{
    return Breadcrumb { folder.id, folder.name.isEmpty() ? kRootCrumbFallback : folder.name };
}

// What the screen says when the root can be neither reached nor read from the cache:
// the offline text only when the service was out of reach.
Failure rootFailureShown(const std::optional<Failure>& failure)
{
    // A missing failure counts as offline; any other kind, such as a refusal by the service, is
    // shown as it is.
    if (!failure || failure->kind() == FailureKind::Network)
        return NetworkFailure(FilesBrowserError::kOfflineMessage);
    return *failure;
}

} // namespace

FilesBrowserNavigation::FilesBrowserNavigation(
    FilesBrowserBloc& browser, FilesRepository& files, LocalDriveRepository& local, NavigationHistoryCubit& history)
    : m_browser(browser)
    , m_files(files)
    , m_local(local)
    , m_history(history)
{
}

FilesBrowserNavigation::~FilesBrowserNavigation() = default;

void FilesBrowserNavigation::close()
{
    // Dropping the live query ends the updates of the open folder, and revoking the guard makes
    // navigations that are still waiting return without publishing.
    m_watch.reset();
    m_queuedFolder.reset();
    m_newest.revoke();
}

QCoro::Task<> FilesBrowserNavigation::onOpenRoot(OpenRoot event)
{
    // Renewed before the first wait: a navigation started earlier finds its own watch false when
    // it resumes and leaves the state to this one.
    const LifetimeGuard::Watch newest = m_newest.renew();
    const QString driveId = event.driveId;
    m_requestedDriveId = driveId;
    // A folder queued for drive A is dropped when drive B is opened. One queued for B, or without
    // a drive id, is kept, so opening the same root twice does not lose it.
    if (m_queuedFolder && !m_queuedFolder->driveId.isEmpty() && m_queuedFolder->driveId != driveId)
        m_queuedFolder.reset();
    // While this state is shown, onOpenFolder() queues its folder instead of opening it.
    m_browser.publish(FilesBrowserLoading {});

    ResolvedRoot resolved = co_await resolveRoot(driveId);
    if (!newest)
        co_return;
    if (!resolved.root) {
        m_queuedFolder.reset();
        m_browser.publish(FilesBrowserError { rootFailureShown(resolved.failure) });
        co_return;
    }
    const DriveItem root = *resolved.root;
    // The listing follows the local database: one that cannot be read would show the
    // drive as empty for good, so the screen says it failed (and offers to try again).
    LocalDriveRepository& local = m_local;
    QList<DriveItem> children;
    std::optional<Failure> unreadable;
    try {
        children = co_await local.readFolder(driveId, root.id);
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Lecture du dossier en cache impossible:" << error.what();
        unreadable = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (!newest)
        co_return;
    if (unreadable) {
        m_queuedFolder.reset();
        m_browser.publish(FilesBrowserError { *unreadable });
        co_return;
    }
    // The cached listing is shown before the refresh starts, and the live query is attached in
    // between, so that it is already in place for what the refresh changes.
    m_browser.publish(FilesBrowserLoaded { driveId, root, std::move(children), { crumbWithFallback(root) }, false });
    follow(driveId, root.id);
    refreshInBackground(driveId, root.id);
    // An empty entry stands for the root: onHistoryStep() resolves it with resolveRoot() rather
    // than by id.
    m_history.push(std::nullopt);
    // Comes last because onOpenFolder() needs the loaded state published above, and its history
    // entry must follow that of the root.
    runQueuedFolder(driveId);
}

void FilesBrowserNavigation::runQueuedFolder(const QString& loadedDriveId)
{
    if (!m_queuedFolder)
        return;
    // The queue is emptied before the folder is opened, so a queued folder is opened at most once.
    DriveItem folder = *std::exchange(m_queuedFolder, std::nullopt);
    if (!folder.driveId.isEmpty() && folder.driveId != loadedDriveId)
        return;
    fireAndForget(onOpenFolder(OpenFolder { std::move(folder) }), QStringLiteral("ouverture du dossier"));
}

QCoro::Task<> FilesBrowserNavigation::onOpenFolder(OpenFolder event)
{
    DriveItem folder = std::move(event.folder);
    if (!folder.isFolder())
        co_return;
    if (m_browser.is<FilesBrowserLoading>()) {
        // Only one folder waits: another one requested during the loading replaces it.
        m_queuedFolder = std::move(folder);
        co_return;
    }
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    if (!folder.driveId.isEmpty() && folder.driveId != loaded->driveId) {
        qCWarning(lcFiles) << "Dossier d'un autre drive ignore";
        co_return;
    }
    // A copy, because a state published during the waits below would replace the one the pointer
    // refers to.
    const FilesBrowserLoaded snapshot = *loaded;
    // Renewed only after the checks, so a request that is ignored does not cancel a navigation
    // under way.
    const LifetimeGuard::Watch newest = m_newest.renew();

    // Storing the folder lets resolveItem() find it in the cache when a crumb or the history leads
    // back to it.
    co_await storeQuietly(m_local, folder);
    if (!newest)
        co_return;
    QList<DriveItem> children = co_await childrenOf(m_local, snapshot.driveId, folder.id);
    if (!newest)
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = folder;
    next.items = std::move(children);
    next.breadcrumbs.append(Breadcrumb { folder.id, folder.name });
    m_browser.publish(std::move(next));
    follow(snapshot.driveId, folder.id);
    refreshInBackground(snapshot.driveId, folder.id);
    m_history.push(folder.id);
}

void FilesBrowserNavigation::onNavigateUp()
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded || loaded->breadcrumbs.size() < 2)
        return;
    // The parent is the last crumb but one: Root, A, B has size 3, so the index is 1, which is A.
    fireAndForget(onNavigateToBreadcrumb(NavigateToBreadcrumb { int(loaded->breadcrumbs.size()) - 2 }),
        QStringLiteral("navigation dans le chemin"));
}

QCoro::Task<> FilesBrowserNavigation::onNavigateToBreadcrumb(NavigateToBreadcrumb event)
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded || event.index < 0 || event.index >= loaded->breadcrumbs.size())
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch newest = m_newest.renew();

    const QString crumbId = snapshot.breadcrumbs.at(event.index).itemId;
    std::optional<DriveItem> folder = co_await resolveItem(snapshot.driveId, crumbId);
    // A folder that cannot be found leaves the screen and the history as they were.
    if (!newest || !folder)
        co_return;
    QList<DriveItem> children = co_await childrenOf(m_local, snapshot.driveId, folder->id);
    if (!newest)
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = *folder;
    next.items = std::move(children);
    // The target crumb is kept: index 1 of Root, A, B takes two crumbs and gives Root, A.
    next.breadcrumbs = snapshot.breadcrumbs.mid(0, event.index + 1);
    m_browser.publish(std::move(next));
    follow(snapshot.driveId, folder->id);
    refreshInBackground(snapshot.driveId, folder->id);
    // Here the root is recorded by its id, not as the empty entry onOpenRoot() uses, so a later
    // step to this entry goes through resolveItem().
    m_history.push(folder->id);
}

QCoro::Task<> FilesBrowserNavigation::onRefreshCurrent()
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const QString driveId = loaded->driveId;
    const QString folderId = loaded->current.id;
    LocalDriveRepository& local = m_local;
    // Nothing is published here: changed rows arrive through the live query. The guard is not
    // renewed either, so a refresh does not cancel a navigation.
    co_await local.hydrateFolder(driveId, folderId);
}

QCoro::Task<> FilesBrowserNavigation::onHistoryStep(bool forward)
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const NavigationHistoryState& history = m_history.state();
    if (forward ? !history.canGoForward() : !history.canGoBack())
        co_return;
    // The cursor moves before the first wait, so two quick steps back cover two entries; if the
    // first is still waiting, only the second is shown.
    if (forward)
        m_history.forward();
    else
        m_history.back();
    const std::optional<QString> entry = m_history.state().entries.at(m_history.state().index);
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch newest = m_newest.renew();

    std::optional<DriveItem> folder;
    if (entry) {
        folder = co_await resolveItem(snapshot.driveId, *entry);
    } else {
        ResolvedRoot resolved = co_await resolveRoot(snapshot.driveId);
        folder = std::move(resolved.root);
    }
    if (!newest || !folder)
        co_return;
    QList<DriveItem> children = co_await childrenOf(m_local, snapshot.driveId, folder->id);
    if (!newest)
        co_return;
    QList<Breadcrumb> trail = co_await trailTo(snapshot.driveId, *folder, snapshot.breadcrumbs);
    if (!newest)
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = *folder;
    next.items = std::move(children);
    next.breadcrumbs = std::move(trail);
    // No push() follows, unlike in the other navigations, because the cursor already stands on
    // this entry.
    m_browser.publish(std::move(next));
    follow(snapshot.driveId, folder->id);
    refreshInBackground(snapshot.driveId, folder->id);
}

void FilesBrowserNavigation::onFolderItemsUpdated(const QList<DriveItem>& items)
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        return;
    // The folder and its crumbs are kept: an update of the listing changes the rows but never
    // moves the browser.
    FilesBrowserLoaded next = *loaded;
    next.items = items;
    // Any new listing ends the pending mark, whichever change caused it.
    next.actionPending = false;
    m_browser.publish(std::move(next));
}

QCoro::Task<FilesBrowserNavigation::ResolvedRoot> FilesBrowserNavigation::resolveRoot(QString driveId)
{
    // Only the repositories are used past the first wait: they outlive the browser.
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    ResolvedRoot resolved;
    try {
        DriveItem root = co_await files.getRoot(driveId);
        co_await storeQuietly(local, root);
        resolved.root = std::move(root);
        co_return resolved;
    } catch (const Failure& failure) {
        // Caught ahead of the general case to keep its kind, by which rootFailureShown() tells a
        // network failure from the rest.
        resolved.failure = failure;
    } catch (const std::exception& error) {
        resolved.failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    qCInfo(lcFiles) << "Racine du drive injoignable, lecture du cache:"
                    << resolved.failure->kindName(resolved.failure->kind());
    // The cache is read after the handlers because C++ does not allow co_await inside a catch
    // block. The failure stays set even when the cache has a root, so callers must test the root
    // first.
    resolved.root = co_await browser_cache::rootOf(local, driveId);
    co_return resolved;
}

// The path from the root to a folder reached through the history. A folder left behind
// by going back is no longer among the crumbs: its path is rebuilt from its parents, so
// going forward into a sub-folder does not present it as the drive's root (which would
// hide the way up). When a parent cannot be resolved the trail is the folder alone.
QCoro::Task<QList<Breadcrumb>> FilesBrowserNavigation::trailTo(
    QString driveId, DriveItem folder, QList<Breadcrumb> known)
{
    const auto knownIndexOf = [&known](const QString& itemId) {
        for (qsizetype i = 0; i < known.size(); ++i) {
            if (known.at(i).itemId == itemId)
                return i;
        }
        return qsizetype(-1);
    };
    // Deep enough for any real tree, and a guard against a parent cycle in bad data.
    constexpr int kMaxDepth = 256;
    // The browser may be destroyed during a wait, and resolveItem() is a call on this object, so
    // the walk checks this before it goes on.
    const LifetimeGuard::Watch alive = m_browser.watch();
    QList<Breadcrumb> path { crumbWithFallback(folder) };
    std::optional<QString> parentId = folder.parentId;
    // A folder still among the crumbs needs no walk: going back to A from Root, A, B gives Root,
    // A.
    if (const qsizetype index = knownIndexOf(folder.id); index >= 0)
        co_return known.mid(0, index + 1);
    // Climbs until a parent is a known crumb, then joins the two parts. With Root, A known and C
    // inside B inside A, the first pass makes the path B, C; the second finds A at index 1 and
    // returns Root, A, B, C.
    for (int depth = 0; parentId && depth < kMaxDepth; ++depth) {
        if (const qsizetype index = knownIndexOf(*parentId); index >= 0)
            co_return known.mid(0, index + 1) + path;
        const QString nextId = *parentId;
        std::optional<DriveItem> parent = co_await resolveItem(driveId, nextId);
        if (!alive || !parent)
            co_return QList { crumbWithFallback(folder) };
        path.prepend(crumbWithFallback(*parent));
        parentId = parent->parentId;
    }
    // A parent left over means the depth limit ended the walk, so the incomplete path is dropped.
    if (parentId)
        co_return QList { crumbWithFallback(folder) };
    co_return path;
}

QCoro::Task<std::optional<DriveItem>> FilesBrowserNavigation::resolveItem(QString driveId, QString itemId)
{
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    try {
        // The cache is asked first, so a folder already stored opens without a request to the
        // service.
        std::optional<DriveItem> cached = co_await local.cachedItem(itemId);
        if (cached)
            co_return cached;
        DriveItem fetched = co_await files.getItem(driveId, itemId);
        co_await storeQuietly(local, fetched);
        co_return fetched;
    } catch (const std::exception& error) {
        qCInfo(lcFiles) << "Dossier introuvable pour la navigation:" << error.what();
        co_return std::nullopt;
    }
}

void FilesBrowserNavigation::follow(const QString& driveId, const QString& folderId)
{
    // The previous watch goes first, so nothing of the folder left behind arrives.
    m_watch.reset();
    m_watch = m_local.watchFolder(driveId, folderId);
    // The raw pointer captured below is not used after the query is gone, since Qt removes a
    // sender's connections when it is destroyed.
    LiveQuery<QList<DriveItem>>* watch = m_watch.get();
    QObject::connect(
        watch, &LiveQueryBase::updated, &m_browser, [this, watch] { onFolderItemsUpdated(watch->value()); });
    // A failing query is only logged; the rows already shown stay.
    QObject::connect(watch, &LiveQueryBase::failed, &m_browser,
        [](const QString& message) { qCWarning(lcFiles) << "Suivi du dossier en echec:" << message; });
}

void FilesBrowserNavigation::refreshInBackground(const QString& driveId, const QString& folderId)
{
    // Never fails: a page the service refuses ends the refresh and the cache stays.
    fireAndForget(m_local.hydrateFolder(driveId, folderId), QStringLiteral("actualisation du dossier en arriere-plan"));
}

} // namespace korvane
