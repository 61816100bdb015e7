/*
 * Fetches the first page of a folder and publishes it with the folder's total, or publishes a
 * failure. After the wait, each path asks the watch before it publishes, since the card may have
 * closed.
 */
#include "features/drives/application/workspace_preview_cubit.h"

#include "core/common/lifetime_guard.h"
#include "shared_models/error_cause.h"
#include "shared_models/files_repository.h"

namespace korvane {

WorkspacePreviewCubit::WorkspacePreviewCubit(FilesRepository& repository, QObject* parent)
    : StateHolder<WorkspacePreviewState>(WorkspacePreviewLoading {}, parent)
    , m_repository(repository)
{
}

QCoro::Task<> WorkspacePreviewCubit::load(QString driveId, QString folderId)
{
    const LifetimeGuard::Watch alive = watch();
    publish(WorkspacePreviewLoading {});
    try {
        ChildrenResult page = co_await m_repository.listChildren(driveId, folderId, kPageSize, 1);
        if (!alive)
            co_return;
        // The two can differ: a folder of 40 items gives 6 here and a total of 40.
        publish(WorkspacePreviewLoaded { std::move(page.items), page.totalElements });
    } catch (const Failure& failure) {
        if (!alive)
            co_return;
        // This handler stands before the general one so that a Failure keeps its kind.
        publish(WorkspacePreviewError { failure });
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        // Other exceptions carry no kind, so their text is kept as the cause.
        FailureDetails details;
        details.cause = std::make_shared<ErrorCause>(QString::fromUtf8(error.what()));
        publish(WorkspacePreviewError { UnknownFailure(QStringLiteral("technique"), std::move(details)) });
    }
}

} // namespace korvane

#include "moc_workspace_preview_cubit.cpp"
