#pragma once

#include "data_engine/table_types.h"
#include "shared_models/drive_item.h"

namespace korvane {

// The partial row that writes a whole item: every column but remote_seq present,
// sync status and dirty flag from the arguments (not from the item), not trashed.
class DriveItemCompanionMapper {
public:
    static DriveItemsCompanion toCompanion(
        const DriveItem& item, bool dirty = false, const QString& syncStatus = QStringLiteral("synced"));

    static QString scanName(ScanStatus status);
    static QString dlpName(DlpStatus status);
};

} // namespace korvane
