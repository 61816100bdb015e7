#pragma once

#include "features/upload/domain/upload_task.h"

#include <QList>
#include <QString>

namespace korvane {

// What the transfers panel's summary counts. Paused and canceled tasks count nowhere.
struct TransferCounts {
    // Queued or under way, and not waiting for the network.
    int active = 0;
    // Queued again for want of the network.
    int waitingForNetwork = 0;
    int completed = 0;
    int failed = 0;

    TransferCounts& operator+=(const TransferCounts& other)
    {
        active += other.active;
        waitingForNetwork += other.waitingForNetwork;
        completed += other.completed;
        failed += other.failed;
        return *this;
    }
};

// Queued again after it could not reach the service: it goes once the network is back.
bool waitsForNetwork(const UploadTask& task);

TransferCounts transferCounts(const QList<UploadTask>& tasks);

// The transfers panel's summary line: "<n> en cours", "<n> en attente du réseau",
// "<n> termine(s)" and "<n> en echec", each only when above 0, joined by " • ";
// "Aucun transfert" when none applies.
QString transfersSummary(const TransferCounts& counts);

// Tasks queued or uploading, waiting for the network or not: the ones still to send.
int activeUploadCount(const QList<UploadTask>& tasks);

} // namespace korvane
