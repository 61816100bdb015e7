#pragma once

#include "shared_models/drive_item.h"

#include <functional>

class QWidget;

namespace korvane {

class ServiceLocator;

// Opens an office document in the online editor at the level the user's right allows,
// over a context; none when the editor's services are not registered.
std::function<void(QWidget* context, const DriveItem& item)> docsEditorAction(ServiceLocator& locator);

} // namespace korvane
