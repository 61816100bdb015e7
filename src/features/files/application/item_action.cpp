/*
 * Describes the menus of one item and of a selection as plain values, along with the right their
 * actions need. Item entries carry no right, so the caller pairs them with requiredPermissionFor;
 * selection entries hold theirs in the required field. The item menu varies with the pin state,
 * with file or folder, and with the MIME type. Nothing is filtered by right here.
 */
#include "features/files/application/item_action.h"

#include "shared_models/drive_item.h"

namespace korvane {

// The groups are edit, manage and no right at all. An action absent from the switch would reach
// the last return and be offered to everybody, so a new one has to be placed in its group here.
std::optional<SharePermission> requiredPermissionFor(ItemAction action)
{
    switch (action) {
    case ItemAction::rename:
    case ItemAction::remove:
    case ItemAction::editDocs:
    case ItemAction::move:
    case ItemAction::duplicate:
    case ItemAction::copyTo:
    case ItemAction::createShortcut:
        return SharePermission::edit;
    case ItemAction::versions:
    case ItemAction::share:
    case ItemAction::publicLink:
    case ItemAction::transferOwnership:
        return SharePermission::manage;
    case ItemAction::open:
    case ItemAction::select:
    case ItemAction::pin:
    case ItemAction::unpin:
    case ItemAction::star:
    case ItemAction::revealInFolder:
    case ItemAction::showDetails:
    case ItemAction::showActivity:
        return std::nullopt;
    }
    return std::nullopt;
}

// The type is lowered once because the markers are lower case. "application/vnd.ms-excel" matches
// through "ms-excel", "text/plain" matches none, and a missing type counts as not office.
bool isOfficeMime(const std::optional<QString>& mimeType)
{
    if (!mimeType)
        return false;
    const QString lower = mimeType->toLower();
    for (const char* marker : { "officedocument", "opendocument", "msword", "ms-excel", "ms-powerpoint" }) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

// The order of the appends is the order of the menu, which is why the list is built in stages
// around the entries that depend on the item.
QList<ItemMenuEntry> itemMenuEntriesFor(const DriveItem& item, bool isPinned)
{
    QList<ItemMenuEntry> entries {
        { ItemAction::open, QStringLiteral("Ouvrir") },
        { ItemAction::select, QStringLiteral("Sélectionner") },
        { ItemAction::revealInFolder, QStringLiteral("Afficher dans le dossier") },
        { ItemAction::showDetails, QStringLiteral("Afficher les détails") },
        { ItemAction::showActivity, QStringLiteral("Activité") },
        { ItemAction::rename, QStringLiteral("Renommer") },
    };
    // Exactly one of the two is offered, so the entry always switches to the other state.
    if (isPinned)
        entries.append({ ItemAction::unpin, QStringLiteral("Disponible en ligne uniquement") });
    else
        entries.append({ ItemAction::pin, QStringLiteral("Toujours garder sur cet appareil") });
    // A Word file gets both this entry and the versions one below, a PNG image only the versions,
    // and a folder neither, whatever its MIME type.
    if (!item.isFolder() && isOfficeMime(item.mimeType))
        entries.append({ ItemAction::editDocs, QStringLiteral("Editer (OnlyOffice / Collabora)") });
    if (!item.isFolder())
        entries.append({ ItemAction::versions, QStringLiteral("Historique des versions") });
    // Removal closes the menu and is the only entry marked destructive.
    entries += QList<ItemMenuEntry> {
        { ItemAction::publicLink, QStringLiteral("Lien public") },
        { ItemAction::share, QStringLiteral("Partager…") },
        { ItemAction::star, QStringLiteral("Ajouter aux favoris") },
        { ItemAction::transferOwnership, QStringLiteral("Transférer la propriété") },
        { ItemAction::move, QStringLiteral("Deplacer vers...") },
        { ItemAction::duplicate, QStringLiteral("Dupliquer") },
        { ItemAction::copyTo, QStringLiteral("Copier vers...") },
        { ItemAction::createShortcut, QStringLiteral("Créer un raccourci") },
        { ItemAction::remove, QStringLiteral("Supprimer"), true },
    };
    return entries;
}

// The count serves only as text: 3 gives "Supprimer 3 éléments". It neither adds nor removes
// entries, so the caller decides whether a menu makes sense for the selection.
QList<SelectionMenuEntry> selectionMenuEntriesFor(qsizetype count)
{
    const QString n = QString::number(count);
    return {
        { SelectionAction::showDetails, QStringLiteral("Afficher les détails"), std::nullopt },
        { SelectionAction::move, QStringLiteral("Déplacer %1 éléments vers…").arg(n), SharePermission::edit },
        { SelectionAction::copyTo, QStringLiteral("Copier vers..."), SharePermission::edit },
        { SelectionAction::copyToClipboard, QStringLiteral("Copier (Ctrl+C)"), std::nullopt },
        { SelectionAction::downloadZip, QStringLiteral("Télécharger en ZIP"), std::nullopt },
        { SelectionAction::remove, QStringLiteral("Supprimer %1 éléments").arg(n), SharePermission::edit, true },
        { SelectionAction::clearSelection, QStringLiteral("Quitter la sélection"), std::nullopt },
    };
}

} // namespace korvane
