#pragma once

#include "services/auth/auth_user.h"

#include <QCoroTask>

namespace korvane {

// What the root view asks of the local mirror when the session changes: point the sync
// folder at the signed-in account and restart the mirror there; stop it and forget the
// account at sign-out; pause and resume it from the tray. The sync engine provides it
// and registers it in the service locator; without one, the root view binds nothing.
class SyncAccountBinder {
public:
    virtual ~SyncAccountBinder() = default;
    virtual QCoro::Task<> bindToAccount(AuthUser user) = 0;
    virtual QCoro::Task<> unbindFromAccount() = 0;
    virtual void setPaused(bool paused) = 0;
};

} // namespace korvane
