/*
 * Resolves a notification's item id to a drive item, then acts on it through callbacks. The lookup
 * asks the cache first, then the service, and turns a failure into no item; open() then chooses
 * between opening a file, showing a folder and a fallback that depends on the notification's type.
 */
#include "features/collaboration/application/notification_item_opener.h"

#include "features/collaboration/application/collaboration_log.h"

namespace korvane {

NotificationItemOpener::NotificationItemOpener(NotificationItemOpenerDependencies dependencies)
    : m_deps(std::move(dependencies))
{
}

QCoro::Task<std::optional<DriveItem>> NotificationItemOpener::find(QString itemId) const
{
    try {
        if (m_deps.cachedItem) {
            std::optional<DriveItem> cached = co_await m_deps.cachedItem(itemId);
            // A miss falls through to the service; an exception from the cache goes straight to
            // the catch below.
            if (cached)
                co_return cached;
        }
        if (m_deps.remoteItem) {
            DriveItem remote = co_await m_deps.remoteItem(itemId);
            co_return remote;
        }
    } catch (const std::exception& error) {
        // Not found, whatever the reason: the user is sent on or told below.
        qCInfo(lcNotifications) << "Element de notification introuvable :" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<NotificationItemOpener::Result> NotificationItemOpener::open(
    AppNotification notification, LifetimeGuard::Watch view) const
{
    if (!notification.itemId || notification.itemId->isEmpty())
        co_return Result {};
    const std::optional<DriveItem> item = co_await find(*notification.itemId);
    // The lookup can outlast the view, so this check stands before the first callback.
    if (!view)
        co_return Result { Outcome::viewGone, std::nullopt };
    if (!item) {
        if (notification.type == AppNotificationType::shareReceived) {
            if (m_deps.go)
                m_deps.go(kSharedWithMePath);
            co_return Result { Outcome::sentToSharedWithMe, std::nullopt };
        }
        co_return Result { Outcome::unavailable, std::nullopt };
    }
    if (item->isFolder()) {
        // The outcome names the branch taken: without a callback it is still showedFolder.
        if (m_deps.showFolder)
            m_deps.showFolder(*item);
        co_return Result { Outcome::showedFolder, item };
    }
    if (m_deps.openFile)
        co_await m_deps.openFile(*item);
    co_return Result { Outcome::openedFile, item };
}

} // namespace korvane
