/*
 * Holds the one table of verbs from which the file manager menus are written and removed, so they
 * share order and labels.
 */
#include "services/explorer/context_menu_verbs.h"

namespace korvane {

const QList<ContextMenuVerb>& contextMenuVerbs()
{
    // Built on the first call and kept, so the returned reference stays valid. The order numbers
    // the Nemo files (share 02, showShares 04), and each label names a Nautilus script, so it must
    // hold no slash.
    static const QList<ContextMenuVerb> verbs {
        { ShellAction::share, QStringLiteral("Partager…") },
        { ShellAction::showShares, QStringLiteral("Afficher les partages existants") },
        { ShellAction::copyLink, QStringLiteral("Copier le lien public") },
        { ShellAction::passwordLink, QStringLiteral("Créer un lien protégé par mot de passe") },
        { ShellAction::expiryLink, QStringLiteral("Créer un lien avec expiration") },
        { ShellAction::openInApp, QStringLiteral("Ouvrir dans l'application") },
        { ShellAction::openInBrowser, QStringLiteral("Ouvrir dans le navigateur") },
        { ShellAction::showDetails, QStringLiteral("Afficher les détails") },
        { ShellAction::showActivity, QStringLiteral("Afficher les activités") },
        { ShellAction::syncNow, QStringLiteral("Synchroniser maintenant") },
        { ShellAction::removeShares, QStringLiteral("Supprimer les partages") },
    };
    return verbs;
}

} // namespace korvane
