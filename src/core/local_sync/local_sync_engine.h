#pragma once

#include <QCoroTask>

namespace korvane {

// The two-way mirror of the active drive in the sync folder, as the maintenance
// services drive it: held still while the local database is emptied, stopped before a
// sync folder is deleted. Each call does nothing when it does not apply (pausing an
// engine that is not running, resuming one that is not paused). The sync engine
// registers it in the service locator; without one there is no mirror to hold.
class LocalSyncEngine {
public:
    virtual ~LocalSyncEngine();

    virtual bool isPaused() const = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<> stop() = 0;
};

} // namespace korvane
