/*
 * Turns an upload task into the row the transfers panel shows.
 */
#pragma once

#include "features/upload/domain/upload_task.h"
#include "features/upload/presentation/transfer_row.h"

namespace korvane {

class AppL10n;

TransferRow uploadRow(const UploadTask& task, const AppL10n& l10n);

} // namespace korvane
