/*
 * Assembles an item's menu from the actions that are set, then shows it through one of two paths.
 * With a permission factory, the menu gets a permission holder to settle the entries marked with a
 * right; without one, those entries were never added and a static menu is enough. The shared
 * entries and startShareDialog end in the same handleSecondaryItemAction call.
 */
#include "features/collaboration/presentation/quick_access_actions.h"

#include "core/common/fire_and_forget.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/presentation/permission_aware_menu.h"

#include <QPointer>
#include <QWidget>

namespace korvane {

void startShareDialog(QWidget* context, const QuickAccessActions& actions, const DriveItem& item)
{
    handleSecondaryItemAction(context, actions.secondary, item, ItemAction::share);
}

void showQuickAccessMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, const QuickAccessMenuOptions& options)
{
    // An entry may be chosen after the context widget is gone; the guarded pointer then turns the
    // choice into a no-op.
    QPointer<QWidget> guard(context);
    // Makes the callback of one entry. The item and the actions are captured by value, since the
    // caller's references need not last until the user chooses.
    const auto run = [guard, shared = actions.secondary, item](ItemAction action) {
        return [guard, shared, item, action] {
            if (guard)
                handleSecondaryItemAction(guard, shared, item, action);
        };
    };
    QList<PermissionMenuItem> entries;
    if (options.open)
        entries.append({ AppIconGlyph::OpenInNew, QStringLiteral("Ouvrir"), std::nullopt, options.open });
    if (actions.secondary.handles(ItemAction::showDetails)) {
        entries.append({ AppIconGlyph::InfoOutline, QStringLiteral("Afficher les détails"), std::nullopt,
            run(ItemAction::showDetails) });
    }
    // These entries need the manage right: without a way to learn it, they are left out.
    if (options.offerPublicLink && actions.secondary.handles(ItemAction::publicLink) && actions.makeItemPermission) {
        entries.append({ AppIconGlyph::Globe, QStringLiteral("Lien public"), SharePermission::manage,
            run(ItemAction::publicLink) });
    }
    if (actions.secondary.handles(ItemAction::share) && actions.makeItemPermission) {
        entries.append({ AppIconGlyph::Share, QStringLiteral("Partager…"), SharePermission::manage,
            run(ItemAction::share) });
    }
    if (options.manageAccess)
        entries.append({ AppIconGlyph::Group, QStringLiteral("Gérer l'accès"), std::nullopt, options.manageAccess });
    if (options.offerStar && actions.secondary.handles(ItemAction::star)) {
        entries.append({ AppIconGlyph::Star, QStringLiteral("Ajouter aux favoris"), std::nullopt,
            run(ItemAction::star) });
    }
    if (options.unstar)
        entries.append({ AppIconGlyph::Star, QStringLiteral("Retirer des favoris"), std::nullopt, options.unstar });
    // Tested before the permission holder is made, so an empty menu costs no request for one.
    if (entries.isEmpty())
        return;
    // Each menu gets its own permission holder and takes ownership of it.
    if (actions.makeItemPermission)
        PermissionAwareMenu::show(context, globalPosition, item, std::move(entries), actions.makeItemPermission());
    else
        fireAndForget(showStaticItemMenu(context, globalPosition, std::move(entries)), QStringLiteral("menu d'un élément"));
}

} // namespace korvane
