/*
 * Converts an upload task into the row the panel displays, translating its status and taking
 * progress and subtitle from the task's helpers.
 */
#include "features/upload/presentation/transfer_rows.h"

#include "features/upload/presentation/upload_task_texts.h"

namespace korvane {

namespace {

TransferRow::Status transferRowStatus(UploadStatus status)
{
    // Without a default case, compilers can warn when a new UploadStatus has no counterpart here.
    switch (status) {
    case UploadStatus::queued:
        return TransferRow::Status::queued;
    case UploadStatus::uploading:
        return TransferRow::Status::running;
    case UploadStatus::paused:
        return TransferRow::Status::paused;
    case UploadStatus::completed:
        return TransferRow::Status::done;
    case UploadStatus::failed:
        return TransferRow::Status::failed;
    case UploadStatus::canceled:
        return TransferRow::Status::canceled;
    }
    // Reached only by a value outside the enumerators.
    return TransferRow::Status::queued;
}

} // namespace

TransferRow uploadRow(const UploadTask& task, const AppL10n& l10n)
{
    // The values follow the declaration order of TransferRow's fields.
    return TransferRow { task.id, task.fileName, transferRowStatus(task.status), task.progress(),
        uploadTaskSubtitle(task, l10n) };
}

} // namespace korvane
