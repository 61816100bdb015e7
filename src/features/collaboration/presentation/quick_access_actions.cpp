#include "features/collaboration/presentation/quick_access_actions.h"

#include "core/common/fire_and_forget.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "shared_models/failure.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

namespace korvane {

namespace {

QCoro::Task<> quickAccessShare(
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> share, QPointer<QWidget> context, DriveItem item)
{
    if (!context)
        co_return;
    QCoro::Task<bool> sharing = share(context, std::move(item));
    const bool changed = co_await std::move(sharing);
    Q_UNUSED(changed);
}

QCoro::Task<> quickAccessDetails(
    std::function<QCoro::Task<>(QWidget*, DriveItem)> details, QPointer<QWidget> context, DriveItem item)
{
    if (!context)
        co_return;
    QCoro::Task<> showing = details(context, std::move(item));
    co_await std::move(showing);
}

// The success is told on the window even when the list has gone meanwhile; a failure
// only while the list is shown.
QCoro::Task<> quickAccessStar(
    std::function<QCoro::Task<>(QString, QString)> star, QPointer<QWidget> context, DriveItem item)
{
    QPointer<QWidget> window(context ? context->window() : nullptr);
    std::optional<Failure> failure;
    try {
        QCoro::Task<> starring = star(item.driveId, item.id);
        co_await std::move(starring);
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (failure) {
        if (context)
            showErrorSnackbar(context, *failure);
    } else if (window) {
        AppSnackbar::success(window, QStringLiteral("« %1 » ajouté aux favoris").arg(item.name));
    }
}

} // namespace

void startShareDialog(QWidget* context, const QuickAccessActions& actions, const DriveItem& item)
{
    if (actions.shareItem)
        fireAndForget(quickAccessShare(actions.shareItem, context, item), QStringLiteral("partage d'un élément"));
}

void showQuickAccessMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, const QuickAccessMenuOptions& options)
{
    QPointer<QWidget> guard(context);
    QList<PermissionMenuItem> entries;
    if (options.open)
        entries.append({ AppIconGlyph::OpenInNew, QStringLiteral("Ouvrir"), std::nullopt, options.open });
    if (actions.showDetails) {
        entries.append({ AppIconGlyph::InfoOutline, QStringLiteral("Afficher les détails"), std::nullopt,
            [guard, details = actions.showDetails, item] {
                fireAndForget(quickAccessDetails(details, guard, item), QStringLiteral("détails d'un élément"));
            } });
    }
    // The entry needs the manage right: without a way to learn it, it is left out.
    if (actions.shareItem && actions.makeItemPermission) {
        entries.append({ AppIconGlyph::Share, QStringLiteral("Partager…"), SharePermission::manage,
            [guard, actions, item] {
                if (guard)
                    startShareDialog(guard, actions, item);
            } });
    }
    if (options.manageAccess)
        entries.append({ AppIconGlyph::Group, QStringLiteral("Gérer l'accès"), std::nullopt, options.manageAccess });
    if (options.offerStar && actions.starItem) {
        entries.append({ AppIconGlyph::Star, QStringLiteral("Ajouter aux favoris"), std::nullopt,
            [guard, star = actions.starItem, item] {
                fireAndForget(quickAccessStar(star, guard, item), QStringLiteral("ajout aux favoris"));
            } });
    }
    if (options.unstar)
        entries.append({ AppIconGlyph::Star, QStringLiteral("Retirer des favoris"), std::nullopt, options.unstar });
    if (entries.isEmpty())
        return;
    if (actions.makeItemPermission)
        PermissionAwareMenu::show(context, globalPosition, item, std::move(entries), actions.makeItemPermission());
    else
        fireAndForget(showStaticItemMenu(context, globalPosition, std::move(entries)), QStringLiteral("menu d'un élément"));
}

} // namespace korvane
