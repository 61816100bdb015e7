/*
 * Folds a task list into three counts, then words those counts as one French line. The wording
 * sees only the counts, never the tasks, so a new status matters to it only once transferCounts
 * gives it a place.
 */
#include "features/upload/application/transfers_summary.h"

#include <QStringList>

namespace korvane {

int activeUploadCount(const QList<UploadTask>& tasks)
{
    return transferCounts(tasks).active;
}

TransferCounts transferCounts(const QList<UploadTask>& tasks)
{
    TransferCounts counts;
    for (const UploadTask& task : tasks) {
        if (task.status == UploadStatus::queued || task.status == UploadStatus::uploading)
            ++counts.active;
        else if (task.status == UploadStatus::completed)
            ++counts.completed;
        else if (task.status == UploadStatus::failed)
            ++counts.failed;
    }
    return counts;
}

QString transfersSummary(const TransferCounts& counts)
{
    QStringList parts;
    if (counts.active > 0)
        parts.append(QStringLiteral("%1 en cours").arg(counts.active));
    // Only this part has a plural form: 2 active, 1 completed and 0 failed give "2 en cours • 1
    // termine", with no part for failures.
    if (counts.completed == 1)
        parts.append(QStringLiteral("1 termine"));
    else if (counts.completed > 1)
        parts.append(QStringLiteral("%1 termines").arg(counts.completed));
    if (counts.failed > 0)
        parts.append(QStringLiteral("%1 en echec").arg(counts.failed));
    if (parts.isEmpty())
        return QStringLiteral("Aucun transfert");
    return parts.join(QStringLiteral(" • "));
}

} // namespace korvane
