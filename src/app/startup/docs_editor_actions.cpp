/*
 * Builds the online editor's bundle of services from the locator and gives it out in two forms: an
 * action that opens an item, and the bare bundle for a caller that opens the editor itself. Both
 * test the same registrations first and come back empty when one is missing. The closures keep the
 * locator's address, so the locator must outlive them.
 */
#include "app/startup/docs_editor_actions.h"

#include "core/common/fire_and_forget.h"
#include "core/locator/service_locator.h"
#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/presentation/docs_editor_entry.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/sync/application/sync_coordinator.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWidget>

namespace korvane {

namespace {

// The drive's changes after an edit; a failure only delays them to the next cycle.
QCoro::Task<> refreshAfterEditing(SyncCoordinator* coordinator, QString driveId)
{
    try {
        const DeltaSyncResult result = co_await coordinator->refreshFromRemote(std::move(driveId));
        Q_UNUSED(result);
    } catch (const std::exception&) {
    }
}

DocsEditorServices docsEditorServicesFrom(ServiceLocator* l)
{
    // The unchecked lookups rely on docsEditorRegistered having answered true; only the rail may
    // be missing, and is then null.
    return DocsEditorServices {
        .sessions = &l->get<DocsRemoteDatasource>(),
        .windows = &l->get<DesktopEditorLauncher>(),
        .rail = l->isRegistered<ContextRailController>() ? &l->get<ContextRailController>() : nullptr,
        .openInBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        .refreshDrive =
            [l](const QString& driveId) {
                // Tested at each refresh, not when the bundle is made: without a coordinator, an
                // edit starts no refresh.
                if (l->isRegistered<SyncCoordinator>())
                    fireAndForget(refreshAfterEditing(&l->get<SyncCoordinator>(), driveId),
                        QStringLiteral("rafraichissement apres edition"));
            },
        .makeItemPermission = [l] { return l->create<ItemPermissionCubit>(); },
    };
}

bool docsEditorRegistered(ServiceLocator& locator)
{
    return locator.isRegistered<DocsRemoteDatasource>() && locator.isRegistered<DesktopEditorLauncher>()
        && locator.isRegistered<ItemPermissionCubit>();
}

} // namespace

std::function<void(QWidget*, const DriveItem&)> docsEditorAction(ServiceLocator& locator)
{
    if (!docsEditorRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* context, const DriveItem& item) {
        // The guarded pointer turns null if the context is destroyed while the task is still
        // waiting.
        fireAndForget(openDocsEditorResolvingLevel(QPointer<QWidget>(context), docsEditorServicesFrom(l), item),
            QStringLiteral("editeur en ligne"));
    };
}

std::optional<DocsEditorServices> docsEditorServices(ServiceLocator& locator)
{
    if (!docsEditorRegistered(locator))
        return std::nullopt;
    return docsEditorServicesFrom(&locator);
}

} // namespace korvane
