/*
 * Chooses the line of text under an upload from its status: a fixed word or title for an ended
 * one, amounts and a percentage otherwise.
 */
#include "features/upload/presentation/upload_task_texts.h"

#include "core/utils/format_bytes.h"
#include "features/upload/domain/upload_task.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

namespace korvane {

QString uploadTaskSubtitle(const UploadTask& task, const AppL10n& l10n)
{
    switch (task.status) {
    case UploadStatus::failed:
        if (!task.error)
            return QStringLiteral("Echec");
        return FailurePresenter(l10n).title(UnknownFailure(*task.error));
    case UploadStatus::completed:
        return formatBytes(task.totalBytes) + QStringLiteral(" • Termine");
    case UploadStatus::canceled:
        return QStringLiteral("Annule");
    // These three leave the switch and share the progress line below.
    case UploadStatus::queued:
    case UploadStatus::uploading:
    case UploadStatus::paused:
        break;
    }
    // progress() is a fraction: 0.256 becomes 25.6 and, with no decimals, reads "26 %".
    return formatBytes(task.uploadedBytes) + QStringLiteral(" / ") + formatBytes(task.totalBytes)
        + QStringLiteral(" • ") + QString::number(task.progress() * 100.0, 'f', 0) + QStringLiteral(" %");
}

} // namespace korvane
