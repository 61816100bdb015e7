/*
 * Routes browser events to the navigation or to the item actions, and reacts to deletions
 * announced by the broadcaster. add() picks the handler by the event's type and does not wait for
 * it to finish: results come back later as published states or signals. onDeletion() enters the
 * same navigation path when the open folder itself is among the deleted items. Once the browser is
 * closed, both entry points do nothing.
 */
#include "features/files/application/files_browser_bloc.h"

#include "core/common/fire_and_forget.h"
#include "features/files/application/deletion_broadcaster.h"
#include "shared_models/failure.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace korvane {

FilesBrowserBloc::FilesBrowserBloc(FilesRepository& files, LocalDriveRepository& local, NavigationHistoryCubit& history,
    DeletionBroadcaster& deletions, QObject* parent)
    : StateHolder(FilesBrowserInitial {}, parent)
    , m_navigation(*this, files, local, history)
    , m_actions(*this, files, local, deletions)
{
    // With this browser as the receiver, Qt drops the connection when it is destroyed, even if the
    // broadcaster lives on.
    connect(&deletions, &DeletionBroadcaster::events, this, &FilesBrowserBloc::onDeletion);
}

// The open folder gone from the service (a search hit or a history entry deleted
// elsewhere, found missing when listed): the browser steps up out of it and says so,
// rather than show an empty folder that no longer exists.
void FilesBrowserBloc::onDeletion(const DeletionEvent& event)
{
    if (isClosed() || event.operation == DeletionOperation::Restored)
        return;
    // Only the deletion of the open folder matters here, and the root has no crumb above it to
    // step up to, hence the minimum of two crumbs.
    const auto* loaded = as<FilesBrowserLoaded>();
    if (!loaded || loaded->driveId != event.driveId || !event.itemIds.contains(loaded->current.id)
        || loaded->breadcrumbs.size() < 2)
        return;
    m_navigation.onNavigateUp();
    Q_EMIT actionErrors(NotFoundFailure(QStringLiteral("Ce dossier n'existe plus.")));
}

FilesBrowserBloc::~FilesBrowserBloc() = default;

void FilesBrowserBloc::close()
{
    // The navigation goes first: it drops the live query and revokes its guard, so navigations
    // still waiting stop at their next check.
    m_navigation.close();
    StateHolder::close();
}

void FilesBrowserBloc::start(QCoro::Task<> handler, const char* what)
{
    // The labels are plain ASCII because fromLatin1() reads one byte per character: an accented
    // letter in UTF-8 would come out as two wrong ones.
    fireAndForget(std::move(handler), QString::fromLatin1(what));
}

void FilesBrowserBloc::add(const FilesBrowserEvent& event)
{
    if (isClosed())
        return;
    // The navigation handlers take their event by value, because they can still be running after
    // this call returns and the reference to the event is gone. onNavigateUp() is called directly,
    // as it starts its own coroutine.
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // The branches are chosen at compile time. The condition of the last one depends on E,
            // so a type added to the variant without a branch here stops the build.
            if constexpr (std::is_same_v<E, OpenRoot>)
                start(m_navigation.onOpenRoot(e), "ouverture de la racine");
            else if constexpr (std::is_same_v<E, OpenFolder>)
                start(m_navigation.onOpenFolder(e), "ouverture du dossier");
            else if constexpr (std::is_same_v<E, NavigateUp>)
                m_navigation.onNavigateUp();
            else if constexpr (std::is_same_v<E, NavigateToBreadcrumb>)
                start(m_navigation.onNavigateToBreadcrumb(e), "navigation dans le chemin");
            else if constexpr (std::is_same_v<E, RefreshCurrent>)
                start(m_navigation.onRefreshCurrent(), "actualisation du dossier");
            else if constexpr (std::is_same_v<E, NavBackRequested>)
                start(m_navigation.onHistoryStep(false), "retour dans l'historique");
            else if constexpr (std::is_same_v<E, NavForwardRequested>)
                start(m_navigation.onHistoryStep(true), "avance dans l'historique");
            else if constexpr (std::is_same_v<E, LoadMoreRequested>)
                return; // the whole folder is listed at once
            else if constexpr (std::is_same_v<E, CreateFolderRequested>)
                start(m_actions.onCreateFolder(e), "creation d'un dossier");
            else if constexpr (std::is_same_v<E, CreateDocumentRequested>)
                start(m_actions.onCreateDocument(e), "creation d'un document");
            else if constexpr (std::is_same_v<E, RenameRequested>)
                start(m_actions.onRename(e), "renommage");
            else if constexpr (std::is_same_v<E, DeleteRequested>)
                start(m_actions.onDelete(e), "suppression");
            else if constexpr (std::is_same_v<E, DeleteManyRequested>)
                start(m_actions.onDeleteMany(e), "suppression groupee");
            else if constexpr (std::is_same_v<E, MoveRequested>)
                start(m_actions.onMove(e), "deplacement");
            else if constexpr (std::is_same_v<E, MoveManyRequested>)
                start(m_actions.onMoveMany(e), "deplacement groupe");
            else if constexpr (std::is_same_v<E, DuplicateRequested>)
                start(m_actions.onDuplicate(e), "duplication");
            else if constexpr (std::is_same_v<E, CopyToRequested>)
                start(m_actions.onCopyTo(e), "copie");
            else if constexpr (std::is_same_v<E, CopyManyRequested>)
                start(m_actions.onCopyMany(e), "copie groupee");
            else
                static_assert(sizeof(E) == 0, "every browser event has its handler");
        },
        event);
}

QString FilesBrowserBloc::duplicateName(const DriveItem& item)
{
    // An earlier suffix is not looked for: duplicating "a (copie)" gives "a (copie) (copie)".
    return item.name + kCopySuffix;
}

} // namespace korvane

#include "moc_files_browser_bloc.cpp"
