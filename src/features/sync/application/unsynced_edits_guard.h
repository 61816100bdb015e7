#pragma once

#include <QCoroTask>
#include <QString>

namespace korvane {

class LocalDriveRepository;

// Keeps a local file whose item still has edits waiting for the service, whatever
// asked for its deletion; a deletion conflict is recorded for the user instead.
class UnsyncedEditsGuard {
public:
    // True when the file must stay. A failure to ask counts as no edits.
    static QCoro::Task<bool> keepsLocalFile(LocalDriveRepository& cache, QString itemId, QString path);
    // Whether edits of the item wait for the service. A failure to ask counts as none.
    static QCoro::Task<bool> editWaits(LocalDriveRepository& cache, QString itemId);
    // Whether a content update of the item waits for the service or is being sent. A
    // failure to ask counts as none (a second update is safer than a lost one).
    static QCoro::Task<bool> contentUpdateWaits(LocalDriveRepository& cache, QString itemId);
};

} // namespace korvane
