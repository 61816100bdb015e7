#pragma once

#include "data_engine/table_types.h"
#include "shared_models/drive_item.h"

namespace korvane {

// A cached row as the shared item model. Unknown stored texts fall back: kind to
// file, scan status to pending, DLP status to unknown, sync status to unknown.
class DriveItemRowMapper {
public:
    static DriveItem toDomain(const DriveItemRow& row);
    static DriveItem toDomain(DriveItemRow&& row);

    static ScanStatus scanFromName(QStringView name);
    static DlpStatus dlpFromName(QStringView name);
    static ItemSyncStatus syncFromName(QStringView name);
};

} // namespace korvane
