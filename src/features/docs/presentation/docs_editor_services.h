#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace korvane {

class ContextRailController;
class DesktopEditorLauncher;
class DocsRemoteDatasource;
class ItemPermissionCubit;

// What the editor page and its entry functions use, all owned elsewhere.
struct DocsEditorServices {
    DocsRemoteDatasource* sessions = nullptr;
    DesktopEditorLauncher* windows = nullptr;
    // The context rail, which steps aside while the page is shown; none in previews.
    ContextRailController* rail = nullptr;
    // Opens a URL in the user's browser; false when that failed.
    std::function<bool(const QUrl& url)> openInBrowser;
    // Pulls a drive's changes once, started and not awaited; failures are its own.
    std::function<void(const QString& driveId)> refreshDrive;
    // A new holder of the user's right on one item, for the editing level.
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
};

} // namespace korvane
