#pragma once

#include "services/cleanup/discard_confirmation.h"

namespace korvane {

// The uninstaller's answer to "drop the local work the service does not have yet?":
// yes, since the application is going away and nobody is there to ask; the counts go
// to the log, so the loss is never silent. Local files themselves stay in the sync
// folder unless the uninstaller asked for the sync folders to go too.
class UninstallerDiscardDecision final : public DiscardConfirmation {
public:
    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork work) override;
};

} // namespace korvane
