#include "features/upload/application/transfers_summary.h"

#include <QStringList>

namespace korvane {

int activeUploadCount(const QList<UploadTask>& tasks)
{
    int active = 0;
    for (const UploadTask& task : tasks) {
        if (task.status == UploadStatus::queued || task.status == UploadStatus::uploading)
            ++active;
    }
    return active;
}

QString transfersSummary(const QList<UploadTask>& tasks)
{
    int completed = 0;
    int failed = 0;
    for (const UploadTask& task : tasks) {
        if (task.status == UploadStatus::completed)
            ++completed;
        else if (task.status == UploadStatus::failed)
            ++failed;
    }
    const int active = activeUploadCount(tasks);
    QStringList parts;
    if (active > 0)
        parts.append(QStringLiteral("%1 en cours").arg(active));
    if (completed == 1)
        parts.append(QStringLiteral("1 termine"));
    else if (completed > 1)
        parts.append(QStringLiteral("%1 termines").arg(completed));
    if (failed > 0)
        parts.append(QStringLiteral("%1 en echec").arg(failed));
    if (parts.isEmpty())
        return QStringLiteral("Aucun transfert");
    return parts.join(QStringLiteral(" • "));
}

} // namespace korvane
