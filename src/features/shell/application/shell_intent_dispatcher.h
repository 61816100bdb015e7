#pragma once

#include "core/intents/shell_launch_intent.h"
#include "features/sync/domain/shell_share_target.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// What processing a launch intent calls on: each presentation's handler, the path
// resolver, the synchronise-now action and the desktop notifier. `mounted` tells
// whether the root layout is still there.
struct ShellIntentHandlers {
    std::function<bool()> mounted;
    std::function<QCoro::Task<>()> syncNow;
    std::function<std::optional<ShellShareTarget>(const QString& path)> resolve;
    std::function<QCoro::Task<>(ShellAction action, ShellShareTarget target)> runSilent;
    std::function<QCoro::Task<>(ShellShareTarget target)> openInApp;
    std::function<QCoro::Task<>(ShellAction action, ShellShareTarget target)> runPopup;
    std::function<void(const QString& title, const QString& body)> notify;
};

class ShellIntentDispatcher {
public:
    static inline const QString kTitle = QStringLiteral("Korvane");
    static inline const QString kNotSynced = QStringLiteral("Cet element n'est pas (encore) synchronise avec Korvane.");

    // Synchronise-now synchronises the whole folder, so its path is not looked at; every
    // other action runs on the synchronised item behind its path, by its presentation,
    // and a path with none (outside the folder, or not synchronised yet) is refused with
    // the notification.
    static QCoro::Task<> process(ShellIntentHandlers handlers, ShellLaunchIntent intent);
};

} // namespace korvane
