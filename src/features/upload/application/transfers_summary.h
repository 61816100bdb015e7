#pragma once

#include "features/upload/domain/upload_task.h"

#include <QList>
#include <QString>

namespace korvane {

// The transfers panel's summary line: "<n> en cours", "<n> termine(s)" and
// "<n> en echec", each only when above 0, joined by " • "; "Aucun transfert" when none
// applies. Paused and canceled tasks are not counted.
QString transfersSummary(const QList<UploadTask>& tasks);

// Tasks queued or uploading: the ones still to send.
int activeUploadCount(const QList<UploadTask>& tasks);

} // namespace korvane
