#pragma once

#include "features/files/presentation/item_collaboration_tabs.h"
#include "shared_models/drive_item.h"

#include <functional>

class QWidget;

namespace korvane {

class ServiceLocator;
class ViewerPage;

using OpenItemAction = std::function<void(QWidget* context, const DriveItem& item)>;

// The in-app viewers over a context's window, with the locator's services; each is none
// when the preview client is not registered. The editor for office documents, when
// given, takes them from the preview page.
OpenItemAction openPreviewAction(ServiceLocator& locator, OpenItemAction openDocsEditor = {});
OpenItemAction openPdfReaderAction(ServiceLocator& locator);
OpenItemAction openTextViewerAction(ServiceLocator& locator);
// The reader and the text viewer opened at once, for a caller that follows the page it
// gets back; none when the preview client is not registered.
ViewerPage* openPdfReader(ServiceLocator& locator, QWidget* context, const DriveItem& item);
ViewerPage* openTextViewer(ServiceLocator& locator, QWidget* context, const DriveItem& item);
// A file opened in the application: small text files in the text viewer, every other
// file in the preview page.
OpenItemAction openInAppAction(ServiceLocator& locator, OpenItemAction openDocsEditor = {});

// The tabs with the details' zoomable preview picture, when the preview client is
// registered.
ItemCollaborationTabs withPreviewImage(ItemCollaborationTabs tabs, ServiceLocator& locator);

} // namespace korvane
