#pragma once

#include "features/upload/domain/upload_task.h"

#include <QList>
#include <QString>

namespace korvane {

// What the transfers panel's summary counts. Paused and canceled tasks count nowhere.
struct TransferCounts {
    // Queued or uploading.
    int active = 0;
    int completed = 0;
    int failed = 0;
};

TransferCounts transferCounts(const QList<UploadTask>& tasks);

// The transfers panel's summary line: "<n> en cours", "<n> termine(s)" and
// "<n> en echec", each only when above 0, joined by " • "; "Aucun transfert" when none
// applies.
QString transfersSummary(const TransferCounts& counts);

// Tasks queued or uploading: the ones still to send.
int activeUploadCount(const QList<UploadTask>& tasks);

} // namespace korvane
