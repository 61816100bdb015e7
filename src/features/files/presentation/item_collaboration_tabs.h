#pragma once

#include "shared_models/drive_item.h"

#include <QWidget>
#include <functional>

namespace korvane {

// The tabs of an item's comments, tags and versions, and the lock section of a file's
// information; a notice stands where one is missing.
struct ItemCollaborationTabs {
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeVersionsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeCommentsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeTagsTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeLockSection;
};

} // namespace korvane
