#pragma once

#include "features/sync/domain/mirror_pause.h"
#include "services/explorer/sync_mode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// Where the sync of the active drive stands, for the banners, the tray and the status
// bar. The counters and the last success time stay through a failed cycle.
struct SyncStatusState {
    SyncMode mode = SyncMode::idle;
    std::optional<QDateTime> lastSyncAt;
    std::optional<qint64> cursor;
    std::optional<QString> errorMessage;
    int illegalNameCount = 0;
    int caseCollisionCount = 0;
    int nameTooLongCount = 0;
    int symbolicLinkCount = 0;
    // Files the service reports infected or blocked, which the mirror does not write.
    int securityBlockedCount = 0;
    // Entries of the service's listings the mirror cannot read, and folders it may not list.
    int unreadableCount = 0;
    // Files and folders of the sync folder this account may not read: nothing of them
    // goes to the service, and nothing below them is taken for deleted.
    int unreadableHereCount = 0;
    // Items the service moved that stay at their old place here until a pull can move them.
    int blockedMoveCount = 0;
    int quotaBlockedCount = 0;
    int permissionBlockedCount = 0;
    int refusedDeletionCount = 0;
    // New local files the service refused as they are (a name it does not accept, say).
    int refusedUploadCount = 0;
    // Outbox entries other than quota and permission refusals that used up their attempts.
    int failedPushCount = 0;
    // Why the local mirror is behind the service, in the user's words; none while it follows.
    std::optional<QString> mirrorError;
    // The mirror is bringing files down, or has files left to bring (downloads cut):
    // the folder is not up to date yet.
    bool mirrorPulling = false;
    int pendingDownloadCount = 0;
    // New local files the mirror has not sent yet (still empty as first seen): the
    // folder is not up to date either.
    int newFilesWaitingCount = 0;
    // Whether the local mirror runs, as its engine decides; the tray, the rail, the
    // status bar and the banners read it here.
    MirrorPauseState mirrorPause;

    // Items that sync leaves as they are until something changes: what the mirror cannot
    // create or delete here and the local changes the service refused.
    int unsyncedCount() const
    {
        return illegalNameCount + caseCollisionCount + nameTooLongCount + symbolicLinkCount + securityBlockedCount
            + unreadableCount + unreadableHereCount + blockedMoveCount + refusedDeletionCount + refusedUploadCount + quotaBlockedCount + permissionBlockedCount
            + failedPushCount;
    }

    // Why the items of unsyncedCount() are left as they are, one line per reason, for the
    // status bar's details.
    QStringList unsyncedReasons() const
    {
        QStringList lines;
        const auto add = [&lines](int count, const char* text) {
            if (count > 0) {
                const QString s = count >= 2 ? QStringLiteral("s") : QString();
                lines << QString::fromUtf8(text).arg(count).arg(s);
            }
        };
        add(illegalNameCount, "%1 nom%2 non autorisé%2");
        add(caseCollisionCount, "%1 conflit%2 de casse");
        add(nameTooLongCount, "%1 nom%2 trop long%2");
        add(symbolicLinkCount, "%1 lien%2 symbolique%2 ignoré%2");
        add(securityBlockedCount, "%1 infecté%2 ou bloqué%2 par l'analyse de sécurité");
        add(unreadableCount, "%1 illisible%2 ou inaccessible%2 sur le service");
        add(unreadableHereCount, "%1 illisible%2 dans le dossier local");
        add(blockedMoveCount, "%1 déplacement%2 impossible%2 dans le dossier local");
        add(refusedDeletionCount, "%1 suppression%2 refusée%2");
        add(refusedUploadCount, "%1 refusé%2 par le service");
        add(quotaBlockedCount, "%1 modification%2 bloquée%2 : stockage plein");
        add(permissionBlockedCount, "%1 modification%2 bloquée%2 : accès refusé");
        add(failedPushCount, "%1 modification%2 non envoyée%2");
        return lines;
    }

    // What the user is told when sync needs their attention beyond a failed cycle.
    std::optional<QString> problemText() const
    {
        if (mirrorError)
            return mirrorError;
        if (failedPushCount == 1)
            return QStringLiteral("1 modification n'a pas pu être envoyée");
        if (failedPushCount > 1)
            return QStringLiteral("%1 modifications n'ont pas pu être envoyées").arg(failedPushCount);
        if (refusedUploadCount == 1)
            return QStringLiteral("1 fichier n'a pas été accepté par le service");
        if (refusedUploadCount > 1)
            return QStringLiteral("%1 fichiers n'ont pas été acceptés par le service").arg(refusedUploadCount);
        return std::nullopt;
    }

    // Why the local mirror does not follow, in the user's words; none while it runs.
    std::optional<QString> pauseText() const
    {
        if (mirrorPause.folderTrouble) {
            switch (*mirrorPause.folderTrouble) {
            case SyncFolderTrouble::missing:
                return QStringLiteral("Synchronisation en pause : dossier local introuvable");
            case SyncFolderTrouble::notFolder:
                return QStringLiteral("Synchronisation en pause : le dossier local n'est plus un dossier");
            case SyncFolderTrouble::emptied:
                return QStringLiteral("Synchronisation en pause : dossier local vidé");
            }
        }
        if (mirrorPause.heldDeletionCount > 0) {
            const QString s = mirrorPause.heldDeletionCount >= 2 ? QStringLiteral("s") : QString();
            return QStringLiteral("%1 suppression%2 locale%2 en attente de votre réponse")
                .arg(mirrorPause.heldDeletionCount)
                .arg(s);
        }
        if (mirrorPause.userPaused)
            return QStringLiteral("Synchronisation en pause");
        return std::nullopt;
    }

    SyncStatusState withMode(SyncMode next) const
    {
        SyncStatusState copy = *this;
        copy.mode = next;
        return copy;
    }

    bool operator==(const SyncStatusState&) const = default;
};

} // namespace korvane
