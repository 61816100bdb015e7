#include "features/upload/presentation/transfer_rows.h"

#include "core/utils/format_bytes.h"
#include "features/upload/presentation/upload_task_texts.h"

namespace korvane {

namespace {

TransferRow::Status transferRowStatus(UploadStatus status)
{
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
    return TransferRow::Status::queued;
}

TransferRow::Status transferRowStatus(DownloadState state)
{
    switch (state) {
    case DownloadState::Queued:
        return TransferRow::Status::queued;
    case DownloadState::Running:
        return TransferRow::Status::running;
    case DownloadState::Paused:
        return TransferRow::Status::paused;
    case DownloadState::Done:
        return TransferRow::Status::done;
    case DownloadState::Failed:
        return TransferRow::Status::failed;
    case DownloadState::Canceled:
        return TransferRow::Status::canceled;
    }
    return TransferRow::Status::queued;
}

} // namespace

TransferRow uploadRow(const UploadTask& task, const AppL10n& l10n)
{
    return TransferRow { TransferRow::Kind::upload, task.id, task.fileName, transferRowStatus(task.status),
        task.progress(), uploadTaskSubtitle(task, l10n) };
}

TransferRow downloadRow(const DownloadTask& task)
{
    return TransferRow { TransferRow::Kind::download, task.id, task.fileName, transferRowStatus(task.state),
        task.progress(), downloadTaskSubtitle(task) };
}

QString downloadTaskSubtitle(const DownloadTask& task)
{
    switch (task.state) {
    case DownloadState::Failed:
        return task.error && !task.error->isEmpty() ? *task.error : QStringLiteral("Echec");
    case DownloadState::Done:
        return formatBytes(task.totalBytes) + QStringLiteral(" • Termine");
    case DownloadState::Canceled:
        return QStringLiteral("Annule");
    case DownloadState::Queued:
    case DownloadState::Running:
    case DownloadState::Paused:
        break;
    }
    if (task.totalBytes <= 0)
        return formatBytes(task.transferredBytes);
    return formatBytes(task.transferredBytes) + QStringLiteral(" / ") + formatBytes(task.totalBytes)
        + QStringLiteral(" • ") + QString::number(task.progress() * 100.0, 'f', 0) + QStringLiteral(" %");
}

TransferCounts transferCounts(const QList<DownloadTask>& tasks)
{
    TransferCounts counts;
    for (const DownloadTask& task : tasks) {
        if (task.isActive())
            ++counts.active;
        else if (task.state == DownloadState::Done)
            ++counts.completed;
        else if (task.state == DownloadState::Failed)
            ++counts.failed;
    }
    return counts;
}

} // namespace korvane
