/*
 * Converts folder troubles to names and back, the reverse lookup going through the forward one so
 * that both share one spelling.
 */
#include "features/sync/domain/mirror_pause.h"

namespace korvane {

QString syncFolderTroubleName(SyncFolderTrouble trouble)
{
    switch (trouble) {
    case SyncFolderTrouble::missing:
        return QStringLiteral("missing");
    case SyncFolderTrouble::notFolder:
        return QStringLiteral("notFolder");
    case SyncFolderTrouble::emptied:
        return QStringLiteral("emptied");
    }
    return QStringLiteral("missing");
}

std::optional<SyncFolderTrouble> syncFolderTroubleFromName(const QString& name)
{
    // A new trouble must join this list too, or its name would read back as none.
    for (const SyncFolderTrouble trouble :
        { SyncFolderTrouble::missing, SyncFolderTrouble::notFolder, SyncFolderTrouble::emptied }) {
        if (syncFolderTroubleName(trouble) == name)
            return trouble;
    }
    return std::nullopt;
}

} // namespace korvane
