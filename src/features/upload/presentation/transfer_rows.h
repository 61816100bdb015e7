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
TransferRow downloadRow(const DownloadTask& task, const AppL10n& l10n);

// The line under a download's name. A failure shows downloadFailureText, "Echec"
// without a reason; a size the service never told shows the bytes received alone.
QString downloadTaskSubtitle(const DownloadTask& task, const AppL10n& l10n);
// What a failed download's row says of the manager's stored reason: the reasons it
// words for the user (not found, refused by policy, scan under way, ...) as they are;
// a bare status ("Erreur réseau (503).") or a technical reason (a hash mismatch, an
// empty answer) as the failure presenter's title for the status's kind, as upload rows.
QString downloadFailureText(const QString& error, const AppL10n& l10n);

// Queued and running downloads are active, done ones completed.
TransferCounts transferCounts(const QList<DownloadTask>& tasks);

} // namespace korvane
