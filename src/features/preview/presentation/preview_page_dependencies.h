#pragma once

#include "features/preview/application/preview_cubit.h"
#include "shared_models/drive_item.h"

#include <functional>

class QWidget;

namespace korvane {

class ContextRailController;
class PreviewRemoteDatasource;

// What the preview page and the readers need from the application.
struct PreviewPageDependencies {
    PreviewRemoteDatasource* previews = nullptr;
    // Hands the file to its local application; none hides the actions that would.
    std::function<void(QWidget* context, const DriveItem& item)> openExternally;
    // The online editor for office documents; none shows their preview instead.
    std::function<void(QWidget* context, const DriveItem& item)> openDocsEditor;
    // The context rail steps aside while the preview is open; none when there is none.
    ContextRailController* rail = nullptr;
    // None asks the platform.
    PreviewCubit::ConnectivityQuery connectivity;
};

} // namespace korvane
