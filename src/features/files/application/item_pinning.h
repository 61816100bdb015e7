#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

// Keeping items on this device, as the item menu offers it: whether an item is kept,
// and keeping or releasing it. The pinning subsystem provides one; without it the
// menu offers neither entry.
class ItemPinning {
public:
    virtual ~ItemPinning() = default;

    virtual QCoro::Task<bool> isPinned(QString itemId) = 0;
    // Completes once the pin is recorded and its downloads queued.
    virtual QCoro::Task<> pin(DriveItem item) = 0;
    virtual QCoro::Task<> unpin(QString itemId) = 0;
};

} // namespace korvane
