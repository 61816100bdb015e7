#pragma once

#include "features/preview/application/preview_cubit.h"
#include "shared_models/drive_item.h"

#include <functional>
#include <memory>

class QWidget;

namespace korvane {

class ContextRailController;
class ItemPermissionCubit;
class PreviewRemoteDatasource;

// What the preview page and the readers need from the application.
struct PreviewPageDependencies {
    PreviewRemoteDatasource* previews = nullptr;
    // Hands the file to its local application; none hides the actions that would.
    std::function<void(QWidget* context, const DriveItem& item)> openExternally;
    // The online editor for office documents; none shows their preview instead.
    std::function<void(QWidget* context, const DriveItem& item)> openDocsEditor;
    // The user's right on an office file, which the editor button of the bar follows;
    // none leaves the button enabled (the editor resolves the level itself).
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
    // The context rail steps aside while the preview is open; none when there is none.
    ContextRailController* rail = nullptr;
    // None asks the platform.
    PreviewCubit::ConnectivityQuery connectivity;
};

} // namespace korvane
