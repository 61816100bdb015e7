#include "features/upload/presentation/transfer_rows.h"

#include "core/utils/format_bytes.h"
#include "features/upload/presentation/upload_task_texts.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QRegularExpression>
#include <QStringList>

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

// The statuses the download manager words for the user itself.
const QStringList& downloadReasonsForUsers()
{
    static const QStringList reasons {
        QStringLiteral("Accès refusé."),
        QStringLiteral("Fichier introuvable."),
        QStringLiteral("Le contenu de ce fichier est introuvable dans le stockage."),
        QStringLiteral("Scan antivirus en cours, réessayez dans quelques instants."),
        QStringLiteral("Téléchargement refusé par la politique (quarantaine ou DLP)."),
        QStringLiteral("Echec du telechargement."),
    };
    return reasons;
}

} // namespace

QString downloadFailureText(const QString& error, const AppL10n& l10n)
{
    if (downloadReasonsForUsers().contains(error))
        return error;
    const FailurePresenter presenter(l10n);
    // A transfer cut for crawling, after its last try, is the network's fault.
    if (error.startsWith(QLatin1String("Transfert trop lent")))
        return presenter.title(NetworkFailure(error));
    static const QRegularExpression statusOnly(QStringLiteral("^Erreur réseau \\((\\d+)\\)\\.$"));
    const QRegularExpressionMatch status = statusOnly.match(error);
    if (!status.hasMatch())
        return presenter.title(UnknownFailure(error));
    switch (status.captured(1).toInt()) {
    case 0:
        return presenter.title(NetworkFailure(error));
    case 401:
        return presenter.title(AuthFailure(error));
    case 413:
        return presenter.title(PayloadTooLargeFailure(error));
    case 429:
        return presenter.title(RateLimitFailure(error));
    default:
        return presenter.title(ServerFailure(error));
    }
}

TransferRow uploadRow(const UploadTask& task, const AppL10n& l10n)
{
    return TransferRow { TransferRow::Kind::upload, task.id, task.fileName, transferRowStatus(task.status),
        task.progress(), uploadTaskSubtitle(task, l10n) };
}

TransferRow downloadRow(const DownloadTask& task, const AppL10n& l10n)
{
    return TransferRow { TransferRow::Kind::download, task.id, task.fileName, transferRowStatus(task.state),
        task.progress(), downloadTaskSubtitle(task, l10n) };
}

QString downloadTaskSubtitle(const DownloadTask& task, const AppL10n& l10n)
{
    switch (task.state) {
    case DownloadState::Failed:
        return task.error && !task.error->isEmpty() ? downloadFailureText(*task.error, l10n) : QStringLiteral("Echec");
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
