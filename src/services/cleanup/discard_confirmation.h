#pragma once

#include "services/cleanup/unsynced_local_work.h"

#include <QCoroTask>

namespace korvane {

// Asks whoever started a purge or a cleanup whether local work the service does not
// have may be dropped. The settings page answers with a dialog showing the counts;
// the uninstaller, which has no one to ask, with its own decision.
class DiscardConfirmation {
public:
    virtual ~DiscardConfirmation();

    // Called only with work to drop; true to drop it, false to keep everything as is.
    virtual QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork work) = 0;
};

} // namespace korvane
