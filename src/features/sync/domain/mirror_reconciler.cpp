/*
 * Decides what to do with one journal row by comparing the disk and the cached server item with
 * the last agreed baseline. The tests run from absence to difference, and the first that fits
 * wins, so their order is part of the rule. Nothing is carried out here: the caller gets an action
 * and a reason.
 */
#include "features/sync/domain/mirror_reconciler.h"

namespace korvane {

QString reconcileActionName(ReconcileAction action)
{
    switch (action) {
    case ReconcileAction::none:
        return QStringLiteral("none");
    case ReconcileAction::uploadLocalChange:
        return QStringLiteral("uploadLocalChange");
    case ReconcileAction::downloadRemote:
        return QStringLiteral("downloadRemote");
    case ReconcileAction::conflict:
        return QStringLiteral("conflict");
    case ReconcileAction::deleteLocalCopy:
        return QStringLiteral("deleteLocalCopy");
    case ReconcileAction::propagateLocalDelete:
        return QStringLiteral("propagateLocalDelete");
    case ReconcileAction::dropStaleJournal:
        return QStringLiteral("dropStaleJournal");
    case ReconcileAction::adoptBaseline:
        return QStringLiteral("adoptBaseline");
    }
    return QString();
}

QString ReconcileDecision::toString() const
{
    return reconcileActionName(action) + QStringLiteral(" (") + reason + QLatin1Char(')');
}

ReconcileDecision MirrorReconciler::decide(const std::optional<LocalFileState>& local, const JournalBaseline& baseline,
    const std::optional<RemoteItemState>& remote)
{
    using A = ReconcileAction;
    if (!local && !remote)
        return { A::dropStaleJournal, QStringLiteral("disparu des deux cotes : entree de journal obsolete") };
    // Hashes are not compared yet, so a file gone from the disk gives this answer even if the
    // server's content has changed since the baseline.
    if (!local)
        return { A::propagateLocalDelete, QStringLiteral("supprime du disque, toujours present au serveur") };
    // Either difference is enough, and an older time counts as much as a newer one, as when a
    // backup is put back.
    const bool fileChanged = local->size != baseline.localSize || local->mtimeMs != baseline.localMtimeMs;
    if (!remote && fileChanged)
        return { A::conflict, QStringLiteral("supprime au serveur mais modifie localement") };
    if (!remote)
        return { A::deleteLocalCopy, QStringLiteral("supprime au serveur, copie locale intacte") };
    // A hash missing on either side counts as unchanged, so it can cause neither a download nor a
    // conflict.
    const bool serverChanged
        = baseline.serverContentHash && remote->contentHash && *baseline.serverContentHash != *remote->contentHash;
    // With an unverified baseline the disk is the reference, whatever its size and time.
    if (!baseline.verified && serverChanged)
        return { A::conflict, QStringLiteral("base non verifiee et serveur diverge : version serveur mise a cote") };
    // Must come before the tests on fileChanged: an unverified row with size 0 and a 120-byte file
    // on disk would otherwise be uploaded as an edit.
    if (!baseline.verified)
        return { A::adoptBaseline, QStringLiteral("base non verifiee : etat disque adopte comme reference") };
    if (fileChanged && serverChanged)
        return { A::conflict, QStringLiteral("modifie des deux cotes") };
    if (fileChanged)
        return { A::uploadLocalChange, QStringLiteral("modifie hors ligne, serveur inchange") };
    if (serverChanged)
        return { A::downloadRemote, QStringLiteral("serveur modifie, copie locale intacte") };
    return { A::none, QStringLiteral("a jour des deux cotes") };
}

bool MirrorReconciler::confirmRename(
    const QString& candidatePath, const QString& rowPath, const QString& rowType, bool fileExistsAtRowPath)
{
    // An equal path means the same file written again, and a file still at the row's path means a
    // copy; neither is a rename.
    return rowType == QLatin1String("file") && rowPath != candidatePath && !fileExistsAtRowPath;
}

} // namespace korvane
