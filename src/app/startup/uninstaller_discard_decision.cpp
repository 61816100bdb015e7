/*
 * Answers a discard request without suspending: it logs both counts as one warning, then returns
 * true whatever they are, zero included.
 */
#include "app/startup/uninstaller_discard_decision.h"

#include "core/common/common_log.h"

namespace korvane {

QCoro::Task<bool> UninstallerDiscardDecision::confirmDiscard(UnsyncedLocalWork work)
{
    qCWarning(lcApp).noquote() << QStringLiteral(
        "Desinstallation : %1 modification(s) locale(s) non envoyee(s) et %2 envoi(s) en attente abandonnes")
                                      .arg(work.unpushedEdits)
                                      .arg(work.queuedUploads);
    co_return true;
}

} // namespace korvane
