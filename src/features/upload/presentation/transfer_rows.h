#pragma once

#include "features/download/domain/download_task.h"
#include "features/upload/application/transfers_summary.h"
#include "features/upload/domain/upload_task.h"
#include "features/upload/presentation/transfer_row.h"

#include <QList>
#include <QString>

namespace korvane {

class AppL10n;

TransferRow uploadRow(const UploadTask& task, const AppL10n& l10n);
TransferRow downloadRow(const DownloadTask& task);

// The line under a download's name. A failure shows the manager's own reason (its
// texts are the application's, never the service's body) and "Echec" without one; a
// size the service never told shows the bytes received alone.
QString downloadTaskSubtitle(const DownloadTask& task);

// Queued and running downloads are active, done ones completed.
TransferCounts transferCounts(const QList<DownloadTask>& tasks);

} // namespace korvane
