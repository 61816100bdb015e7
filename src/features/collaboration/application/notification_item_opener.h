#pragma once

#include "core/common/lifetime_guard.h"
#include "features/collaboration/domain/app_notification.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvane {

// What opening a notification's item works with, provided where the application is
// composed.
struct NotificationItemOpenerDependencies {
    // The item in the local cache; none when it is not there.
    std::function<QCoro::Task<std::optional<DriveItem>>(QString itemId)> cachedItem;
    // The item on the service, the id taken as a permalink token; may throw.
    std::function<QCoro::Task<DriveItem>(QString itemId)> remoteItem;
    std::function<QCoro::Task<>(DriveItem file)> openFile;
    // Brings the file browser up as it stands (route "/"); the active drive stays.
    std::function<void(DriveItem folder)> showFolder;
    // Replaces the current location ("/shared-with-me").
    std::function<void(QString path)> go;
};

// Opens the item a notification names: a file with its application, a folder in the
// file browser; an item not found sends a received share to the shared items, and tells
// the user otherwise.
class NotificationItemOpener {
public:
    enum class Outcome { nothing, viewGone, openedFile, showedFolder, sentToSharedWithMe, unavailable };
    struct Result {
        Outcome outcome = Outcome::nothing;
        // The file opened or the folder shown.
        std::optional<DriveItem> item;
    };

    static inline const QString kSharedWithMePath = QStringLiteral("/shared-with-me");

    explicit NotificationItemOpener(NotificationItemOpenerDependencies dependencies);

    // Never fails; nothing is navigated or opened once `view` is dead.
    QCoro::Task<Result> open(AppNotification notification, LifetimeGuard::Watch view) const;

private:
    QCoro::Task<std::optional<DriveItem>> find(QString itemId) const;

    NotificationItemOpenerDependencies m_deps;
};

} // namespace korvane
