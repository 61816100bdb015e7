/*
 * Holds the help content, five categories and fifteen articles, as French literals compiled into
 * the program, and answers lookups over it. An article points to its category by id, and that link
 * is what articlesIn() and categoryOf() follow, in opposite directions. The lookups scan the
 * article table from the top, so its order is also the order of the results. They hand back
 * copies, while categories() and articles() give references to the shared tables.
 */
#include "features/settings/domain/help_catalog.h"

namespace korvane {

// The reference stays valid until the program's static objects are destroyed, since the list is a
// function-local static built once, on the first call.
const QList<HelpCategory>& HelpCatalog::categories()
{
    // The first string of each entry is the id that articles refer to. Changing one here means
    // changing it in every article of that category, or articlesIn() finds nothing under the new
    // id.
    static const QList<HelpCategory> list {
        { QStringLiteral("getting-started"), QStringLiteral("Démarrer"), QStringLiteral("Premières étapes avec Korvane") },
        { QStringLiteral("sharing"), QStringLiteral("Partage"), QStringLiteral("Inviter des collaborateurs et créer des liens") },
        { QStringLiteral("sync"), QStringLiteral("Synchronisation"), QStringLiteral("Garder vos fichiers à jour entre appareils") },
        { QStringLiteral("security"), QStringLiteral("Sécurité"), QStringLiteral("Verrouillage, chiffrement, intégrité") },
        { QStringLiteral("account"), QStringLiteral("Compte et facturation"), QStringLiteral("Gérer votre drive, votre plan, votre stockage") },
    };
    return list;
}

// Built once like the categories. Article ids have to stay unique, because categoryOf() stops at
// the first one that matches.
const QList<HelpArticle>& HelpCatalog::articles()
{
    // Each entry gives the id, the category id, the title and the body. The bodies are adjacent
    // literals joined by the compiler, so the space that ends a piece matters: without the one
    // after "votre" in the first article, a search for "votre organisation" would miss it. Several
    // bodies quote menu paths such as Réglages > Sécurité, which need editing here when a page is
    // renamed.
    static const QList<HelpArticle> list {
        { QStringLiteral("welcome"), QStringLiteral("getting-started"), QStringLiteral("Bienvenue sur Korvane"),
            QStringLiteral("Korvane est un espace de stockage en ligne pour vos fichiers personnels et ceux de votre "
                           "organisation, publié par l'éditeur présenté dans Réglages > À propos. Vos données sont "
                           "hébergées sur les serveurs de ce service, jamais revendues ni analysées à des fins "
                           "publicitaires. Toutes les fonctionnalités classiques d'un drive y sont disponibles : "
                           "partage, synchronisation multi-appareils, recherche, corbeille.") },
        { QStringLiteral("first-upload"), QStringLiteral("getting-started"), QStringLiteral("Téléverser votre premier fichier"),
            QStringLiteral("Depuis l'écran d'accueil, appuyez sur le bouton + en bas à droite et choisissez Téléverser un "
                           "fichier. Vous pouvez sélectionner un fichier depuis votre appareil. Les fichiers supérieurs "
                           "à 10 Mo sont téléversés par tranches : si la connexion s'interrompt, le téléversement "
                           "reprend exactement là où il s'était arrêté.") },
        { QStringLiteral("find-files"), QStringLiteral("getting-started"), QStringLiteral("Retrouver vos fichiers"),
            QStringLiteral("Quatre onglets en bas de l'écran organisent vos fichiers : Accueil (suggestions récentes), "
                           "Favoris (épinglés), Partages (reçus de collaborateurs) et Fichiers (tous vos drives). Le "
                           "menu latéral propose en plus Recherche, Hors ligne et Corbeille.") },
        { QStringLiteral("public-link"), QStringLiteral("sharing"), QStringLiteral("Partager un lien public"),
            QStringLiteral("Ouvrez le menu d'un fichier et choisissez Partager > Lien public. Vous pouvez fixer une date "
                           "d'expiration (1 jour, 7 jours, 30 jours ou jamais) et autoriser ou non le téléchargement. "
                           "Le lien généré peut être envoyé par message ou e-mail ; aucune authentification Korvane "
                           "n'est demandée au destinataire.") },
        { QStringLiteral("share-permissions"), QStringLiteral("sharing"), QStringLiteral("Permissions de partage"),
            QStringLiteral("Trois niveaux existent : Lecture (consulter uniquement), Lecture + téléchargement (consulter "
                           "et enregistrer hors application) et Édition (modifier le contenu, limité aux utilisateurs "
                           "Korvane). Le propriétaire d'un fichier peut modifier ou révoquer les permissions à tout "
                           "moment.") },
        { QStringLiteral("revoke-share"), QStringLiteral("sharing"), QStringLiteral("Révoquer un partage"),
            QStringLiteral("Dans le menu d'un fichier, sélectionnez Partager > Gérer les partages. La liste affiche tous "
                           "les liens et les utilisateurs ayant accès. Faites glisser un élément vers la gauche pour le "
                           "supprimer immédiatement. La révocation est instantanée — les liens deviennent invalides et "
                           "les utilisateurs perdent leur accès.") },
        { QStringLiteral("sync-how"), QStringLiteral("sync"), QStringLiteral("Comment la synchronisation fonctionne"),
            QStringLiteral("Korvane maintient une base locale légère qui reflète vos fichiers serveur. Toutes les actions "
                           "(renommage, déplacement, téléversement) sont mises en file d'attente locale et poussées au "
                           "serveur dès qu'une connexion est disponible. Les fichiers reçus d'autres appareils "
                           "apparaissent en temps réel via une connexion long-poll.") },
        { QStringLiteral("pin-offline"), QStringLiteral("sync"), QStringLiteral("Épingler pour usage hors ligne"),
            QStringLiteral("Pour conserver un fichier accessible même sans connexion, épinglez-le depuis son menu (icône "
                           "épingle). Les fichiers épinglés sont téléchargés et synchronisés en arrière-plan. "
                           "Désépingler libère l'espace local mais conserve le fichier sur le serveur.") },
        { QStringLiteral("sync-conflicts"), QStringLiteral("sync"), QStringLiteral("Résoudre un conflit"),
            QStringLiteral("Si vous modifiez un fichier hors ligne pendant qu'un collaborateur le modifie également, un "
                           "conflit est détecté au moment de la synchronisation. La page Conflits du menu latéral "
                           "présente les versions concurrentes : vous pouvez garder votre version, garder la version "
                           "distante, ou conserver les deux en générant un suffixe automatique.") },
        { QStringLiteral("app-lock"), QStringLiteral("security"), QStringLiteral("Verrouillage biométrique"),
            QStringLiteral("Activez le verrouillage biométrique depuis Réglages > Sécurité pour exiger une empreinte ou la "
                           "reconnaissance faciale à l'ouverture de l'application. Le verrouillage se déclenche après "
                           "cinq minutes en arrière-plan. Vos fichiers en cache restent chiffrés sur l'appareil.") },
        { QStringLiteral("push-v2"), QStringLiteral("security"), QStringLiteral("Notifications push (prochainement)"),
            QStringLiteral("Le service de notifications backend est en cours de finalisation. Vos préférences de "
                           "notifications (Partages, Téléchargements, Activité, Quotas) sont déjà enregistrées "
                           "localement depuis Réglages > Notifications et seront automatiquement appliquées dès la mise "
                           "en service.") },
        { QStringLiteral("e2ee"), QStringLiteral("security"), QStringLiteral("Chiffrement E2EE (offre Business+)"),
            QStringLiteral("Les comptes Business et Zenthar disposent du chiffrement bout-en-bout : vos clés sont générées "
                           "sur l'appareil et ne sont jamais envoyées au serveur en clair. Seuls vous et les "
                           "destinataires explicitement autorisés peuvent déchiffrer le contenu. Disponible depuis "
                           "Réglages > Sécurité > Clés de chiffrement.") },
        { QStringLiteral("switch-drive"), QStringLiteral("account"), QStringLiteral("Changer de drive actif"),
            QStringLiteral("Si vous appartenez à plusieurs organisations, vous pouvez basculer entre vos drives depuis "
                           "Réglages > Compte > Drive actif > Changer. Chaque drive a son propre quota, ses propres "
                           "partages et ses propres conflits de synchronisation.") },
        { QStringLiteral("upgrade-storage"), QStringLiteral("account"), QStringLiteral("Augmenter mon stockage"),
            QStringLiteral("Depuis Réglages > Préférences > Stockage, le bouton Augmenter mon stockage ouvre le portail de "
                           "facturation Vormel dans votre navigateur. Les paiements sont acceptés par Mobile Money "
                           "(Orange Money, Wave) ou virement bancaire. Le quota est mis à jour automatiquement après "
                           "confirmation du paiement.") },
        { QStringLiteral("logout"), QStringLiteral("account"), QStringLiteral("Se déconnecter"),
            QStringLiteral("Depuis Réglages > Compte > Se déconnecter, votre session est fermée localement. Les fichiers "
                           "en cache restent accessibles mais en lecture seule jusqu'à la prochaine connexion. Pour "
                           "purger totalement les données locales, utilisez Réglages > Avancé > Purger les données "
                           "locales.") },
    };
    return list;
}

// Looks for the whole query as one piece of text, not word by word: "lien public" finds the
// article on public links, "public lien" finds nothing. Ids and category titles are not searched.
QList<HelpArticle> HelpCatalog::search(const QString& query)
{
    // Case and outer spaces are dropped but accents are kept: "  RÉSOUDRE " becomes "résoudre" and
    // matches, while "resoudre" does not.
    const QString needle = query.trimmed().toLower();
    // Every text contains the empty string, so without this test a blank query would return all
    // fifteen articles instead of none.
    if (needle.isEmpty())
        return {};
    QList<HelpArticle> found;
    // Matches keep the table's order, with no ranking: "stockage" lists the welcome article, which
    // has it in the body, before the later one that has it in the title.
    for (const HelpArticle& article : articles()) {
        // One append for either match, so an article with the word in both title and body is
        // listed once. "conflit" gives two results, sync-conflicts by its title and body and
        // switch-drive by its body alone.
        if (article.title.toLower().contains(needle) || article.body.toLower().contains(needle))
            found.append(article);
    }
    return found;
}

// An unknown or empty category id gives an empty list, not an error.
QList<HelpArticle> HelpCatalog::articlesIn(const QString& categoryId)
{
    QList<HelpArticle> found;
    for (const HelpArticle& article : articles()) {
        // Exact, case-sensitive comparison: "sync" returns sync-how, pin-offline and
        // sync-conflicts in that order, "Sync" returns nothing.
        if (article.categoryId == categoryId)
            found.append(article);
    }
    return found;
}

// Goes from an article to its category in two scans: "e2ee" is found in the articles with the
// category id "security", which is then looked up among the categories.
std::optional<HelpCategory> HelpCatalog::categoryOf(const QString& articleId)
{
    for (const HelpArticle& article : articles()) {
        if (article.id != articleId)
            continue;
        for (const HelpCategory& category : categories()) {
            // Returned as a copy, so the caller's value does not depend on the table.
            if (category.id == article.categoryId)
                return category;
        }
        // The article exists but names a category that is not in the table. The caller gets a
        // category with empty texts, which has_value() tells apart from an unknown article.
        return HelpCategory {};
    }
    // Reached only when no article has this id.
    return std::nullopt;
}

} // namespace korvane
