#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace korvane {

// The tabs of an item's comments, tags and versions, the lock section of a file's
// information, its version history and the preview tab's picture; a notice (or the
// thumbnail, for the picture) stands where one is missing.
struct ItemCollaborationTabs {
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeVersionsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeCommentsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeTagsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeLockSection;
    // "Historique des versions" of the item menu (files only); absent: not offered.
    std::function<QCoro::Task<>(QWidget* context, DriveItem item)> showVersionHistory;
    // The "Apercu" tab's zoomable picture of an image file; absent: its thumbnail.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makePreviewImage;
    // The in-app preview page, opened by the "Apercu" tab of a PDF; absent: no button.
    std::function<void(QWidget* context, const DriveItem& item)> openPreviewPage;
};

} // namespace korvane
