/*
 * Keeps one yes or no in step with the folder the browser shows. Each state change of the browser
 * runs follow, which starts resolve only when the drive and folder pair differs from the last one
 * asked. Resolve makes a permission holder for that single question, waits for it and publishes
 * what its final state means.
 */
#include "features/files/application/folder_create_right.h"

#include "core/common/fire_and_forget.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/domain/permission_rules.h"

namespace korvane {

FolderCreateRight::FolderCreateRight(
    FilesBrowserBloc& browser, std::function<std::unique_ptr<ItemPermissionCubit>()> makePermission, QObject* parent)
    : StateHolder<bool>(true, parent)
    , m_browser(browser)
    , m_makePermission(std::move(makePermission))
{
    connect(&m_browser, &StateHolderBase::stateChanged, this, &FolderCreateRight::follow);
    // The browser may already show a folder, for which no further signal need come.
    follow();
}

void FolderCreateRight::follow()
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    if (!loaded || !m_makePermission)
        return;
    std::pair<QString, QString> folder { loaded->driveId, loaded->current.id };
    // The browser also publishes loaded states for the folder already shown; these must not ask
    // again.
    if (m_folder == folder)
        return;
    m_folder = folder;
    fireAndForget(resolve(folder.first, folder.second), QStringLiteral("droit de création du dossier"));
}

QCoro::Task<> FolderCreateRight::resolve(QString driveId, QString folderId)
{
    // Both watches are taken before the wait. If folder B opens while A is being asked, A's late
    // answer is dropped instead of replacing B's.
    const LifetimeGuard::Watch current = m_resolving.renew();
    const LifetimeGuard::Watch alive = watch();
    std::unique_ptr<ItemPermissionCubit> permission = m_makePermission();
    QCoro::Task<> resolving = permission->resolve(driveId, folderId);
    co_await std::move(resolving);
    if (!alive || !current)
        co_return;
    // Copied before the holder is closed, since the pointers below look into this copy.
    const ItemPermissionState state = permission->state();
    permission->close();
    if (const auto* known = std::get_if<ItemPermissionLoaded>(&state))
        publish(permissionSatisfies(known->permission, SharePermission::edit));
    else if (const auto* error = std::get_if<ItemPermissionError>(&state))
        publish(!error->forbidden);
}

} // namespace korvane

#include "moc_folder_create_right.cpp"
