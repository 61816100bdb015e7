#include "features/files/application/files_browser_bloc.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/live_query.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/data/files_log.h"
#include "features/files/domain/deletion_event.h"
#include "shared_models/files_repository.h"

#include <QSet>
#include <algorithm>

namespace korvane {

namespace {

const QString kRootCrumbFallback = QStringLiteral("Root");

// Helpers below are free coroutines over the application-wide repositories, so a
// handler's state holder may go away while one of them waits.

QCoro::Task<QList<DriveItem>> cachedChildrenOf(LocalDriveRepository& local, QString driveId, QString folderId)
{
    try {
        QList<DriveItem> children = co_await local.readFolder(std::move(driveId), std::move(folderId));
        co_return children;
    } catch (const std::exception& error) {
        // The listing follows the database: a later change of the folder shows it.
        qCWarning(lcFiles) << "Lecture du dossier en cache impossible:" << error.what();
        co_return QList<DriveItem>();
    }
}

QCoro::Task<std::optional<DriveItem>> cachedRootOf(LocalDriveRepository& local, QString driveId)
{
    try {
        std::optional<DriveItem> root = co_await local.cachedRoot(std::move(driveId));
        co_return root;
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Lecture de la racine en cache impossible:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<> storeQuietly(LocalDriveRepository& local, DriveItem item)
{
    try {
        co_await local.upsertItem(std::move(item));
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Ecriture de l'element en cache impossible:" << error.what();
    }
}

QCoro::Task<> refreshQuietly(LocalDriveRepository& local, QString driveId, QString folderId)
{
    try {
        co_await local.hydrateFolder(std::move(driveId), std::move(folderId));
    } catch (const std::exception& error) {
        qCInfo(lcFiles) << "Actualisation du dossier interrompue:" << error.what();
    }
}

QCoro::Task<> forgetQuietly(LocalDriveRepository& local, QStringList itemIds)
{
    // The first failure stops: the next refresh of the folder reconciles the rest.
    try {
        for (const QString& itemId : itemIds)
            co_await local.deleteItem(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Suppression des elements en cache interrompue:" << error.what();
    }
}

// Items the service moved learn their new parent at once, so the listing, which follows
// the database, does not show them again at the next refresh of the folder they left.
QCoro::Task<> reparentQuietly(LocalDriveRepository& local, QList<DriveItem> items, QString parentId)
{
    for (DriveItem item : items) {
        item.parentId = parentId;
        co_await storeQuietly(local, std::move(item));
    }
}

Failure failureOf(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return *failure;
    return UnknownFailure(QString::fromUtf8(error.what()));
}

Failure failureFromBatch(const BatchDeleteFailure& entry)
{
    return ValidationFailure(entry.message.isEmpty() ? entry.errorCode : entry.message, entry.errorCode);
}

QList<DriveItem> withoutIds(const QList<DriveItem>& items, const QSet<QString>& ids)
{
    QList<DriveItem> kept;
    kept.reserve(items.size());
    for (const DriveItem& item : items) {
        if (!ids.contains(item.id))
            kept.append(item);
    }
    return kept;
}

QStringList idsOf(const QList<DriveItem>& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const DriveItem& item : items)
        ids.append(item.id);
    return ids;
}

Breadcrumb crumbWithFallback(const DriveItem& folder)
{
    return Breadcrumb { folder.id, folder.name.isEmpty() ? kRootCrumbFallback : folder.name };
}

// What the screen says when the root can be neither reached nor read from the cache:
// the offline text only when the service was out of reach.
Failure rootFailureShown(const std::optional<Failure>& failure)
{
    if (!failure || failure->kind() == FailureKind::Network)
        return NetworkFailure(FilesBrowserError::kOfflineMessage);
    return *failure;
}

} // namespace

FilesBrowserBloc::FilesBrowserBloc(FilesRepository& files, LocalDriveRepository& local, NavigationHistoryCubit& history,
    DeletionBroadcaster& deletions, QObject* parent)
    : StateHolder(FilesBrowserInitial {}, parent)
    , m_files(files)
    , m_local(local)
    , m_history(history)
    , m_deletions(deletions)
{
}

FilesBrowserBloc::~FilesBrowserBloc() = default;

void FilesBrowserBloc::close()
{
    m_watch.reset();
    m_queuedFolder.reset();
    StateHolder::close();
}

void FilesBrowserBloc::start(QCoro::Task<> handler, const char* what)
{
    fireAndForget(std::move(handler), QString::fromLatin1(what));
}

void FilesBrowserBloc::add(const FilesBrowserEvent& event)
{
    if (isClosed())
        return;
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, OpenRoot>)
                start(onOpenRoot(e), "ouverture de la racine");
            else if constexpr (std::is_same_v<E, OpenFolder>)
                start(onOpenFolder(e), "ouverture du dossier");
            else if constexpr (std::is_same_v<E, NavigateUp>)
                onNavigateUp();
            else if constexpr (std::is_same_v<E, NavigateToBreadcrumb>)
                start(onNavigateToBreadcrumb(e), "navigation dans le chemin");
            else if constexpr (std::is_same_v<E, RefreshCurrent>)
                start(onRefreshCurrent(), "actualisation du dossier");
            else if constexpr (std::is_same_v<E, NavBackRequested>)
                start(onHistoryStep(false), "retour dans l'historique");
            else if constexpr (std::is_same_v<E, NavForwardRequested>)
                start(onHistoryStep(true), "avance dans l'historique");
            else if constexpr (std::is_same_v<E, CreateFolderRequested>)
                start(onCreateFolder(e), "creation d'un dossier");
            else if constexpr (std::is_same_v<E, CreateDocumentRequested>)
                start(onCreateDocument(e), "creation d'un document");
            else if constexpr (std::is_same_v<E, LoadMoreRequested>)
                return; // the whole folder is listed at once
            else if constexpr (std::is_same_v<E, RenameRequested>)
                start(onRename(e), "renommage");
            else if constexpr (std::is_same_v<E, DeleteRequested>)
                start(onDelete(e), "suppression");
            else if constexpr (std::is_same_v<E, DeleteManyRequested>)
                start(onDeleteMany(e), "suppression groupee");
            else if constexpr (std::is_same_v<E, MoveRequested>)
                start(onMove(e), "deplacement");
            else if constexpr (std::is_same_v<E, MoveManyRequested>)
                start(onMoveMany(e), "deplacement groupe");
            else if constexpr (std::is_same_v<E, DuplicateRequested>)
                start(onDuplicate(e), "duplication");
            else if constexpr (std::is_same_v<E, CopyToRequested>)
                start(onCopyTo(e), "copie");
            else if constexpr (std::is_same_v<E, CopyManyRequested>)
                start(onCopyMany(e), "copie groupee");
            else
                static_assert(sizeof(E) == 0, "every browser event has its handler");
        },
        event);
}

std::optional<FilesBrowserLoaded> FilesBrowserBloc::beginAction()
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        return std::nullopt;
    FilesBrowserLoaded pending = *loaded;
    pending.actionPending = true;
    publish(pending);
    return pending;
}

// The new item is stored at once, so the listing shows it before the folder's refresh
// comes back; actionPending is cleared by that listing update.
QCoro::Task<> FilesBrowserBloc::onCreateFolder(CreateFolderRequested event)
{
    const std::optional<FilesBrowserLoaded> snapshot = beginAction();
    if (!snapshot)
        co_return;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    const QString driveId = snapshot->driveId;
    const QString parentId = snapshot->current.id;
    std::optional<Failure> failure;
    try {
        DriveItem folder = co_await files.createFolder(driveId, event.name, parentId);
        co_await local.upsertItem(folder);
        co_await local.hydrateFolder(driveId, parentId);
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        // Reported all the same: a creation that did not happen never looks done.
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (alive && failure)
        failAction(*failure);
}

QCoro::Task<> FilesBrowserBloc::onCreateDocument(CreateDocumentRequested event)
{
    const std::optional<FilesBrowserLoaded> snapshot = beginAction();
    if (!snapshot)
        co_return;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    const QString driveId = snapshot->driveId;
    const QString parentId = snapshot->current.id;
    std::optional<Failure> failure;
    std::optional<DriveItem> created;
    try {
        DriveItem document = co_await files.createBlankDocument(driveId, event.name, parentId, event.type);
        co_await local.upsertItem(document);
        co_await local.hydrateFolder(driveId, parentId);
        created = std::move(document);
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (!alive || isClosed())
        co_return;
    if (failure)
        failAction(*failure);
    else if (created)
        Q_EMIT documentCreated(*created);
}

QCoro::Task<> FilesBrowserBloc::onOpenRoot(OpenRoot event)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 ticket = beginNavigation();
    const QString driveId = event.driveId;
    m_requestedDriveId = driveId;
    if (m_queuedFolder && !m_queuedFolder->driveId.isEmpty() && m_queuedFolder->driveId != driveId)
        m_queuedFolder.reset();
    publish(FilesBrowserLoading {});

    ResolvedRoot resolved = co_await resolveRoot(driveId);
    if (!alive || !isCurrent(ticket))
        co_return;
    if (!resolved.root) {
        m_queuedFolder.reset();
        publish(FilesBrowserError { rootFailureShown(resolved.failure) });
        co_return;
    }
    const DriveItem root = *resolved.root;
    QList<DriveItem> children = co_await cachedChildrenOf(m_local, driveId, root.id);
    if (!alive || !isCurrent(ticket))
        co_return;
    publish(FilesBrowserLoaded { driveId, root, std::move(children), { crumbWithFallback(root) }, false });
    follow(driveId, root.id);
    refreshInBackground(driveId, root.id);
    m_history.push(std::nullopt);
    runQueuedFolder(driveId);
}

void FilesBrowserBloc::runQueuedFolder(const QString& loadedDriveId)
{
    if (!m_queuedFolder)
        return;
    DriveItem folder = *std::exchange(m_queuedFolder, std::nullopt);
    if (!folder.driveId.isEmpty() && folder.driveId != loadedDriveId)
        return;
    start(onOpenFolder(OpenFolder { std::move(folder) }), "ouverture du dossier");
}

QCoro::Task<> FilesBrowserBloc::onOpenFolder(OpenFolder event)
{
    DriveItem folder = std::move(event.folder);
    if (!folder.isFolder())
        co_return;
    if (is<FilesBrowserLoading>()) {
        m_queuedFolder = std::move(folder);
        co_return;
    }
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    if (!folder.driveId.isEmpty() && folder.driveId != loaded->driveId) {
        qCWarning(lcFiles) << "Dossier d'un autre drive ignore";
        co_return;
    }
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 ticket = beginNavigation();

    co_await storeQuietly(m_local, folder);
    if (!alive || !isCurrent(ticket))
        co_return;
    QList<DriveItem> children = co_await cachedChildrenOf(m_local, snapshot.driveId, folder.id);
    if (!alive || !isCurrent(ticket))
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = folder;
    next.items = std::move(children);
    next.breadcrumbs.append(Breadcrumb { folder.id, folder.name });
    publish(std::move(next));
    follow(snapshot.driveId, folder.id);
    refreshInBackground(snapshot.driveId, folder.id);
    m_history.push(folder.id);
}

void FilesBrowserBloc::onNavigateUp()
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || loaded->breadcrumbs.size() < 2)
        return;
    start(onNavigateToBreadcrumb(NavigateToBreadcrumb { int(loaded->breadcrumbs.size()) - 2 }),
        "navigation dans le chemin");
}

QCoro::Task<> FilesBrowserBloc::onNavigateToBreadcrumb(NavigateToBreadcrumb event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || event.index < 0 || event.index >= loaded->breadcrumbs.size())
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 ticket = beginNavigation();

    std::optional<DriveItem> folder
        = co_await resolveItem(snapshot.driveId, snapshot.breadcrumbs.at(event.index).itemId);
    if (!alive || !isCurrent(ticket) || !folder)
        co_return;
    QList<DriveItem> children = co_await cachedChildrenOf(m_local, snapshot.driveId, folder->id);
    if (!alive || !isCurrent(ticket))
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = *folder;
    next.items = std::move(children);
    next.breadcrumbs = snapshot.breadcrumbs.mid(0, event.index + 1);
    publish(std::move(next));
    follow(snapshot.driveId, folder->id);
    refreshInBackground(snapshot.driveId, folder->id);
    m_history.push(folder->id);
}

QCoro::Task<> FilesBrowserBloc::onRefreshCurrent()
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const QString driveId = loaded->driveId;
    const QString folderId = loaded->current.id;
    LocalDriveRepository& local = m_local;
    co_await local.hydrateFolder(driveId, folderId);
}

QCoro::Task<> FilesBrowserBloc::onHistoryStep(bool forward)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const NavigationHistoryState& history = m_history.state();
    if (forward ? !history.canGoForward() : !history.canGoBack())
        co_return;
    if (forward)
        m_history.forward();
    else
        m_history.back();
    const std::optional<QString> entry = m_history.state().entries.at(m_history.state().index);
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 ticket = beginNavigation();

    std::optional<DriveItem> folder;
    if (entry) {
        folder = co_await resolveItem(snapshot.driveId, *entry);
    } else {
        ResolvedRoot resolved = co_await resolveRoot(snapshot.driveId);
        folder = std::move(resolved.root);
    }
    if (!alive || !isCurrent(ticket) || !folder)
        co_return;
    QList<DriveItem> children = co_await cachedChildrenOf(m_local, snapshot.driveId, folder->id);
    if (!alive || !isCurrent(ticket))
        co_return;
    QList<Breadcrumb> trail = co_await trailTo(snapshot.driveId, *folder, snapshot.breadcrumbs);
    if (!alive || !isCurrent(ticket))
        co_return;
    FilesBrowserLoaded next = snapshot;
    next.current = *folder;
    next.items = std::move(children);
    next.breadcrumbs = std::move(trail);
    publish(std::move(next));
    follow(snapshot.driveId, folder->id);
    refreshInBackground(snapshot.driveId, folder->id);
}

void FilesBrowserBloc::onFolderItemsUpdated(const QList<DriveItem>& items)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        return;
    FilesBrowserLoaded next = *loaded;
    next.items = items;
    next.actionPending = false;
    publish(std::move(next));
}

QCoro::Task<FilesBrowserBloc::ResolvedRoot> FilesBrowserBloc::resolveRoot(QString driveId)
{
    // Only the repositories are used past the first wait: they outlive this holder.
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    ResolvedRoot resolved;
    try {
        DriveItem root = co_await files.getRoot(driveId);
        co_await storeQuietly(local, root);
        resolved.root = std::move(root);
        co_return resolved;
    } catch (const Failure& failure) {
        resolved.failure = failure;
    } catch (const std::exception& error) {
        resolved.failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    qCInfo(lcFiles) << "Racine du drive injoignable, lecture du cache:"
                    << resolved.failure->kindName(resolved.failure->kind());
    resolved.root = co_await cachedRootOf(local, driveId);
    co_return resolved;
}

// The path from the root to a folder reached through the history. A folder left behind
// by going back is no longer among the crumbs: its path is rebuilt from its parents, so
// going forward into a sub-folder does not present it as the drive's root (which would
// hide the way up). When a parent cannot be resolved the trail is the folder alone.
QCoro::Task<QList<Breadcrumb>> FilesBrowserBloc::trailTo(QString driveId, DriveItem folder, QList<Breadcrumb> known)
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
    const LifetimeGuard::Watch alive = m_guard.watch();
    QList<Breadcrumb> path { crumbWithFallback(folder) };
    std::optional<QString> parentId = folder.parentId;
    if (const qsizetype index = knownIndexOf(folder.id); index >= 0)
        co_return known.mid(0, index + 1);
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
    if (parentId)
        co_return QList { crumbWithFallback(folder) };
    co_return path;
}

QCoro::Task<std::optional<DriveItem>> FilesBrowserBloc::resolveItem(QString driveId, QString itemId)
{
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    try {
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

void FilesBrowserBloc::follow(const QString& driveId, const QString& folderId)
{
    // The previous watch goes first, so nothing of the folder left behind arrives.
    m_watch.reset();
    m_watch = m_local.watchFolder(driveId, folderId);
    LiveQuery<QList<DriveItem>>* watch = m_watch.get();
    connect(watch, &LiveQueryBase::updated, this, [this, watch] { onFolderItemsUpdated(watch->value()); });
    connect(watch, &LiveQueryBase::failed, this,
        [](const QString& message) { qCWarning(lcFiles) << "Suivi du dossier en echec:" << message; });
}

void FilesBrowserBloc::refreshInBackground(const QString& driveId, const QString& folderId)
{
    // Never fails: a page the service refuses ends the refresh and the cache stays.
    start(m_local.hydrateFolder(driveId, folderId), "actualisation du dossier en arriere-plan");
}

QString FilesBrowserBloc::duplicateName(const DriveItem& item)
{
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    if (item.isFolder() || dot < 1)
        return item.name + kCopySuffix;
    return item.name.left(dot) + kCopySuffix + item.name.mid(dot);
}

bool FilesBrowserBloc::publishPending(const FilesBrowserLoaded& snapshot)
{
    FilesBrowserLoaded next = snapshot;
    next.actionPending = true;
    return publish(std::move(next));
}

void FilesBrowserBloc::failAction(const Failure& failure)
{
    if (isClosed())
        return;
    if (const auto* loaded = as<FilesBrowserLoaded>(); loaded && loaded->actionPending) {
        FilesBrowserLoaded next = *loaded;
        next.actionPending = false;
        publish(std::move(next));
    }
    Q_EMIT actionErrors(failure);
}

void FilesBrowserBloc::restoreItems(const QList<DriveItem>& items, std::optional<qsizetype> position)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || items.isEmpty())
        return;
    FilesBrowserLoaded next = *loaded;
    QSet<QString> shown;
    for (const DriveItem& item : next.items)
        shown.insert(item.id);
    for (const DriveItem& item : items) {
        if (shown.contains(item.id))
            continue;
        if (position) {
            const qsizetype at = std::clamp<qsizetype>(*position, 0, next.items.size());
            next.items.insert(at, item);
            *position = at + 1;
        } else {
            next.items.append(item);
        }
        shown.insert(item.id);
    }
    publish(std::move(next));
}

QCoro::Task<> FilesBrowserBloc::onRename(RenameRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    publishPending(snapshot);

    std::optional<Failure> failure;
    DriveItem renamed;
    try {
        renamed = co_await files.renameItem(snapshot.driveId, event.item.id, event.newName);
        co_await storeQuietly(local, renamed);
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!alive || isClosed())
        co_return;
    if (failure) {
        failAction(*failure);
        co_return;
    }
    if (event.item.name == event.newName)
        co_return;
    Q_EMIT undoableActions(UndoableAction {
        QStringLiteral("« %1 » renommé en « %2 »").arg(event.item.name, event.newName),
        RenameRequested { renamed, event.item.name },
    });
}

QCoro::Task<> FilesBrowserBloc::onMove(MoveRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    publishPending(snapshot);

    std::optional<Failure> failure;
    DriveItem moved;
    try {
        moved = co_await files.moveItem(snapshot.driveId, event.item.id, event.targetParentId);
        co_await storeQuietly(local, moved);
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!alive || isClosed())
        co_return;
    if (failure) {
        failAction(*failure);
        co_return;
    }
    if (!event.item.parentId || *event.item.parentId == event.targetParentId)
        co_return;
    Q_EMIT undoableActions(UndoableAction {
        QStringLiteral("« %1 » déplacé").arg(event.item.name),
        MoveRequested { moved, *event.item.parentId },
    });
}

QCoro::Task<> FilesBrowserBloc::onDuplicate(DuplicateRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    publishPending(snapshot);

    std::optional<Failure> failure;
    try {
        // The copy lands in the folder on screen, wherever the original lies.
        const std::optional<QString> name = duplicateName(event.item);
        DriveItem copy = co_await files.copyItem(snapshot.driveId, event.item.id, name, snapshot.current.id);
        co_await storeQuietly(local, std::move(copy));
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!alive || isClosed())
        co_return;
    if (failure)
        failAction(*failure);
}

QCoro::Task<> FilesBrowserBloc::onCopyTo(CopyToRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    publishPending(snapshot);

    std::optional<Failure> failure;
    try {
        const std::optional<QString> keepName;
        DriveItem copy = co_await files.copyItem(snapshot.driveId, event.item.id, keepName, event.targetParentId);
        co_await storeQuietly(local, std::move(copy));
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!alive || isClosed())
        co_return;
    if (failure) {
        failAction(*failure);
        co_return;
    }
    // The copy went elsewhere: the folder on screen may not change at all.
    if (const auto* current = as<FilesBrowserLoaded>(); current && current->actionPending) {
        FilesBrowserLoaded next = *current;
        next.actionPending = false;
        publish(std::move(next));
    }
}

QCoro::Task<> FilesBrowserBloc::onDelete(DeleteRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded)
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    qsizetype position = -1;
    for (qsizetype i = 0; i < snapshot.items.size(); ++i) {
        if (snapshot.items.at(i).id == event.item.id) {
            position = i;
            break;
        }
    }
    if (position < 0)
        co_return;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    FilesBrowserLoaded hidden = snapshot;
    hidden.items.removeAt(position);
    hidden.actionPending = false;
    publish(std::move(hidden));

    std::optional<Failure> failure;
    try {
        co_await files.deleteItem(snapshot.driveId, event.item.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (failure) {
        if (!alive || isClosed())
            co_return;
        restoreItems({ event.item }, position);
        Q_EMIT actionErrors(*failure);
        co_return;
    }
    // The service trashed it: the cache and the other screens learn it even when this
    // holder has gone meanwhile.
    const QStringList trashedIds { event.item.id };
    co_await forgetQuietly(local, trashedIds);
    deletions.emitEvent(DeletionEvent { snapshot.driveId, { event.item.id }, DeletionOperation::Trashed });
    if (!alive || isClosed())
        co_return;
    Q_EMIT undoableDeletions({ event.item });
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
}

QCoro::Task<> FilesBrowserBloc::onDeleteMany(DeleteManyRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || event.items.isEmpty())
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    const QStringList requested = idsOf(event.items);
    const QSet<QString> requestedSet(requested.cbegin(), requested.cend());
    FilesBrowserLoaded hidden = snapshot;
    hidden.items = withoutIds(snapshot.items, requestedSet);
    hidden.actionPending = false;
    publish(std::move(hidden));

    QSet<QString> deleted;
    QList<BatchDeleteFailure> failed;
    std::optional<Failure> held;
    for (qsizetype from = 0; from < requested.size() && !held; from += kDeleteChunkSize) {
        const QStringList chunk = requested.mid(from, kDeleteChunkSize);
        try {
            BatchDeleteResult result = co_await files.batchDelete(snapshot.driveId, chunk);
            for (const QString& id : result.deleted) {
                // Only what was asked: an id the service adds on its own is not ours.
                if (requestedSet.contains(id))
                    deleted.insert(id);
            }
            failed.append(result.failed);
        } catch (const std::exception& error) {
            held = failureOf(error);
        }
    }

    QList<DriveItem> trashed;
    QList<DriveItem> toRestore;
    QSet<QString> failedIds;
    for (const BatchDeleteFailure& entry : failed)
        failedIds.insert(entry.id);
    for (const DriveItem& item : event.items) {
        if (deleted.contains(item.id))
            trashed.append(item);
        else if (held || failedIds.contains(item.id))
            toRestore.append(item);
    }
    if (!trashed.isEmpty()) {
        const QStringList trashedIds = idsOf(trashed);
        co_await forgetQuietly(local, trashedIds);
        deletions.emitEvent(DeletionEvent { snapshot.driveId, deleted, DeletionOperation::Trashed });
        if (alive && !isClosed())
            Q_EMIT undoableDeletions(trashed);
    }
    if (!alive || isClosed())
        co_return;
    restoreItems(toRestore);
    if (held) {
        Q_EMIT actionErrors(*held);
    } else if (!failed.isEmpty()) {
        Q_EMIT actionErrors(failureFromBatch(failed.first()));
    } else {
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    }
}

QCoro::Task<> FilesBrowserBloc::onMoveMany(MoveManyRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || event.items.isEmpty())
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    const QStringList requested = idsOf(event.items);
    const QSet<QString> requestedSet(requested.cbegin(), requested.cend());
    // Only items of the listing are hidden and put back: a selection may also hold
    // items of a sub-folder, which never belonged to this listing.
    QList<DriveItem> hiddenItems;
    for (const DriveItem& item : snapshot.items) {
        if (requestedSet.contains(item.id))
            hiddenItems.append(item);
    }
    FilesBrowserLoaded hidden = snapshot;
    hidden.items = withoutIds(snapshot.items, requestedSet);
    hidden.actionPending = false;
    publish(std::move(hidden));

    std::optional<Failure> failure;
    BatchOperationResult result;
    try {
        result = co_await files.batchMove(snapshot.driveId, requested, event.targetParentId);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (failure) {
        if (!alive || isClosed())
            co_return;
        restoreItems(hiddenItems);
        Q_EMIT actionErrors(*failure);
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
        co_return;
    }
    QSet<QString> failedIds;
    for (const BatchDeleteFailure& entry : result.failed)
        failedIds.insert(entry.id);
    QList<DriveItem> moved;
    QList<DriveItem> stayed;
    for (const DriveItem& item : event.items) {
        if (failedIds.contains(item.id))
            stayed.append(item);
        else
            moved.append(item);
    }
    co_await reparentQuietly(local, moved, event.targetParentId);
    if (!alive || isClosed())
        co_return;
    if (!result.failed.isEmpty()) {
        QList<DriveItem> back;
        for (const DriveItem& item : hiddenItems) {
            if (failedIds.contains(item.id))
                back.append(item);
        }
        restoreItems(back);
        Q_EMIT actionErrors(failureFromBatch(result.failed.first()));
    }
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
}

QCoro::Task<> FilesBrowserBloc::onCopyMany(CopyManyRequested event)
{
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || event.items.isEmpty())
        co_return;
    const FilesBrowserLoaded snapshot = *loaded;
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository& files = m_files;
    LocalDriveRepository& local = m_local;
    publishPending(snapshot);

    std::optional<Failure> failure;
    BatchOperationResult result;
    try {
        const QStringList ids = idsOf(event.items);
        result = co_await files.batchCopy(snapshot.driveId, ids, event.targetParentId);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!alive || isClosed())
        co_return;
    if (failure) {
        failAction(*failure);
        co_return;
    }
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    if (!alive || isClosed())
        co_return;
    if (!result.failed.isEmpty()) {
        failAction(failureFromBatch(result.failed.first()));
        co_return;
    }
    if (const auto* current = as<FilesBrowserLoaded>(); current && current->actionPending) {
        FilesBrowserLoaded next = *current;
        next.actionPending = false;
        publish(std::move(next));
    }
}

} // namespace korvane

#include "moc_files_browser_bloc.cpp"
