/*
 * Chooses between edit and view from the user's right on the item, then opens the editor page. The
 * resolving path asks a short-lived permission cubit, closes it and hands its state to the direct
 * path; without a cubit factory, or after a standard exception, the initial state is used.
 */
#include "features/docs/presentation/docs_editor_entry.h"

#include "features/docs/application/docs_session_cubit.h"
#include "features/docs/presentation/docs_editor_page.h"
#include "features/files/application/item_permission_cubit.h"

#include <exception>
#include <memory>

namespace korvane {

DocsEditorPage* openDocsEditorAtAllowedLevel(
    QWidget* context, const DocsEditorServices& services, const DriveItem& item, const ItemPermissionState& permission)
{
    const DocsAccessLevel level = canOpenDocsInEdit(permission) ? DocsAccessLevel::edit : DocsAccessLevel::view;
    return DocsEditorPage::open(context, services, item, level);
}

QCoro::Task<> openDocsEditorResolvingLevel(QPointer<QWidget> context, DocsEditorServices services, DriveItem item)
{
    ItemPermissionState permission = ItemPermissionInitial {};
    if (services.makeItemPermission) {
        std::unique_ptr<ItemPermissionCubit> cubit = services.makeItemPermission();
        try {
            co_await cubit->resolve(item.driveId, item.id);
            permission = cubit->state();
        } catch (const std::exception&) {
            permission = ItemPermissionInitial {};
        }
        cubit->close();
    }
    // The widget may have been destroyed during the await; the QPointer is then null.
    if (context)
        openDocsEditorAtAllowedLevel(context, services, item, permission);
}

} // namespace korvane
