#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace korvane {

// The tabs of an item's comments, tags and versions, the lock section of a file's
// information and its version history; a notice stands where a tab is missing.
struct ItemCollaborationTabs {
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeVersionsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeCommentsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeTagsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeLockSection;
    // "Historique des versions" of the item menu (files only); absent: not offered.
    std::function<QCoro::Task<>(QWidget* context, DriveItem item)> showVersionHistory;
};

} // namespace korvane
