#pragma once

#include "features/docs/presentation/docs_editor_services.h"
#include "shared_models/drive_item.h"

#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class ServiceLocator;

// Opens an office document in the online editor at the level the user's right allows,
// over a context; none when the editor's services are not registered.
std::function<void(QWidget* context, const DriveItem& item)> docsEditorAction(ServiceLocator& locator);
// The editor's services from the locator, for screens that already know the user's right
// (openDocsEditorAtAllowedLevel); none when they are not registered.
std::optional<DocsEditorServices> docsEditorServices(ServiceLocator& locator);

} // namespace korvane
