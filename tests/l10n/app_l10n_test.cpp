/*
 * Checks the French and English text catalogue and the mapping from key presses to intents, with
 * two Qt Test classes. Fixed texts are compared with a hand-written table, while the accessors
 * that read them are generated from the catalogue's own macro; a separate test compares the two
 * key sets, so neither side can gain a text alone. Other tests cover locale codes, plural forms,
 * texts with values and the catalogue a widget finds through its parents. Qt Test first calls the
 * slot whose name ends in _data, then runs the matching slot once per row it added. The table is
 * the only data the slots share, and it is read-only.
 */
#include "l10n/app_l10n.h"
#include "l10n/app_l10n_delegate.h"
#include "l10n/app_l10n_en.h"
#include "l10n/app_l10n_fr.h"
#include "l10n/keyboard_intents.h"
#include "support/test_registry.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <vector>

using namespace korvane;

namespace {

using TextAccessor = QString (AppL10n::*)() const;

// One row of the expected table. Both texts have the same type, so putting English before French
// still compiles and shows up only as a failed comparison in fixedTexts.
struct CatalogueText {
    // Must be spelled exactly like the AppL10n accessor, since it is matched as a string against
    // the accessor's stringized name. It stays a C string because QTest::newRow takes one as the
    // row's tag.
    const char* key;
    // Compared character for character with what the accessor returns, so accents, apostrophes,
    // dashes, spacing and the final full stop all count.
    QString french;
    QString english;
};

// Every fixed text as the catalogue must hold it, in both languages, written out here so
// that a changed text fails instead of being compared with itself.
const std::vector<CatalogueText>& expectedTexts()
{
    // Built once, on the first call, and kept until the program ends, so callers can hold the
    // returned reference and loop over it without copying. Some limits are written into several
    // texts: the range 0 to 3650 appears in adminDefaultExpiryDaysHelp and adminExpiryDaysInvalid,
    // and the 30 days of the trash in trashEmptyHelp and trashRetentionInfo. Changing such a
    // number means changing each of those rows, in both languages.
    static const std::vector<CatalogueText> texts {
        { "errorGeneric", QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants."),
            QStringLiteral("An error occurred. Please try again shortly.") },
        { "errorRetry", QStringLiteral("Réessayer"), QStringLiteral("Retry") },
        { "errorPayloadTooLarge", QStringLiteral("Le fichier dépasse la taille maximale autorisée."),
            QStringLiteral("The file exceeds the maximum allowed size.") },
        { "errorRateLimited", QStringLiteral("Trop de requêtes. Réessayez dans quelques instants."),
            QStringLiteral("Too many requests. Please try again shortly.") },
        { "errorConflict", QStringLiteral("Cette opération entre en conflit avec l'état actuel."),
            QStringLiteral("This operation conflicts with the current state.") },
        { "errorAccessPolicyDenied",
            QStringLiteral("Accès refusé par la politique de votre organisation : réseau non autorisé. Votre session "
                           "reste valide — réessayez depuis un réseau autorisé."),
            QStringLiteral("Access denied by your organization's policy: network not allowed. Your session remains "
                           "valid — retry from an allowed network.") },
        { "errorMfaEnrollmentRequired",
            QStringLiteral("Votre organisation exige l'authentification multifacteur. Activez un facteur depuis le "
                           "portail web Korvane, puis reconnectez-vous."),
            QStringLiteral("Your organization requires multi-factor authentication. Enroll a factor from the Korvane "
                           "web portal, then sign in again.") },
        { "errorForbidden", QStringLiteral("Vous n'avez pas les droits nécessaires pour cette action."),
            QStringLiteral("You do not have the required permissions for this action.") },
        { "errorNotFound", QStringLiteral("Élément introuvable."), QStringLiteral("Item not found.") },
        { "errorSessionExpired", QStringLiteral("Votre session a expiré. Veuillez vous reconnecter."),
            QStringLiteral("Your session has expired. Please sign in again.") },
        { "errorSignInAgain", QStringLiteral("Se reconnecter"), QStringLiteral("Sign in again") },
        { "errorNetwork", QStringLiteral("Impossible de se connecter au serveur. Vérifiez votre connexion réseau."),
            QStringLiteral("Unable to connect to the server. Check your network connection.") },
        { "errorSecureStoreUnavailable",
            QStringLiteral("Le trousseau de clés du système ne répond pas : la session enregistrée n'a pas pu être "
                           "lue. Déverrouillez-le ou réessayez."),
            QStringLiteral("The system keyring is not responding: the saved session could not be read. Unlock it "
                           "or try again.") },
        { "errorInvalidAuthAnswer",
            QStringLiteral("Réponse invalide du service d'authentification. Réessayez dans quelques instants."),
            QStringLiteral("Invalid answer from the authentication service. Try again in a moment.") },
        { "loginMfaCodeLabel", QStringLiteral("Code de vérification"), QStringLiteral("Verification code") },
        { "loginMfaCodeHint", QStringLiteral("Code à 6 chiffres de votre application d'authentification."),
            QStringLiteral("6-digit code from your authenticator app.") },
        { "loginMfaRequired",
            QStringLiteral("Saisissez le code de votre application d'authentification pour terminer la connexion."),
            QStringLiteral("Enter the code from your authenticator app to complete sign-in.") },
        { "loginMfaInvalid",
            QStringLiteral("Code de vérification incorrect. Saisissez le code affiché en ce moment par votre "
                           "application d'authentification."),
            QStringLiteral("Incorrect verification code. Enter the code currently shown by your authenticator app.") },
        { "loginInvalidCredentials", QStringLiteral("Identifiant ou mot de passe invalide."),
            QStringLiteral("Invalid username or password.") },
        { "loginMfaCodeRequired", QStringLiteral("Code à 6 chiffres requis"), QStringLiteral("6-digit code required") },
        { "adminSharingPolicyNotRetroactive",
            QStringLiteral("Les liens déjà créés ne sont pas modifiés rétroactivement : ces règles ne s'appliquent "
                           "qu'aux nouveaux liens et partages."),
            QStringLiteral(
                "Already created links are not modified retroactively: these rules only apply to new links and shares.") },
        { "adminSharingPolicyDeploymentDefaults",
            QStringLiteral("Valeurs héritées des défauts du déploiement — rien n'a encore été enregistré pour cette "
                           "organisation."),
            QStringLiteral(
                "Values inherited from deployment defaults — nothing has been saved for this organization yet.") },
        { "adminRequireLinkPassword", QStringLiteral("Mot de passe obligatoire sur les liens publics"),
            QStringLiteral("Password required on public links") },
        { "adminRequireLinkPasswordHelp",
            QStringLiteral("Tout nouveau lien public devra être protégé par un mot de passe."),
            QStringLiteral("Every new public link will have to be protected by a password.") },
        { "adminRequireLinkExpiry", QStringLiteral("Expiration obligatoire des liens publics"),
            QStringLiteral("Public link expiry required") },
        { "adminRequireLinkExpiryHelp", QStringLiteral("Tout nouveau lien public recevra une date d'expiration."),
            QStringLiteral("Every new public link will receive an expiry date.") },
        { "adminDefaultExpiryDays", QStringLiteral("Délai d'expiration par défaut (jours)"),
            QStringLiteral("Default expiry (days)") },
        { "adminDefaultExpiryDaysHelp", QStringLiteral("Proposé à la création d'un lien public (0 à 3650 jours)."),
            QStringLiteral("Suggested when creating a public link (0 to 3650 days).") },
        { "adminAllowReshare", QStringLiteral("Autoriser le repartage"), QStringLiteral("Allow resharing") },
        { "adminAllowReshareHelp",
            QStringLiteral("Les destinataires d'un partage peuvent repartager l'élément à leur tour."),
            QStringLiteral("Share recipients can reshare the item in turn.") },
        { "commonSave", QStringLiteral("Enregistrer"), QStringLiteral("Save") },
        { "adminSharingPoliciesSaved", QStringLiteral("Politiques de partage enregistrées."),
            QStringLiteral("Sharing policies saved.") },
        { "adminExpiryDaysInvalid", QStringLiteral("Saisissez un nombre entier entre 0 et 3650."),
            QStringLiteral("Enter a whole number between 0 and 3650.") },
        { "webhookEditTitle", QStringLiteral("Modifier le webhook"), QStringLiteral("Edit webhook") },
        { "webhookNewTitle", QStringLiteral("Nouveau webhook"), QStringLiteral("New webhook") },
        { "webhookName", QStringLiteral("Nom"), QStringLiteral("Name") },
        { "webhookTargetUrl", QStringLiteral("URL de destination"), QStringLiteral("Target URL") },
        { "webhookEvents", QStringLiteral("Événements"), QStringLiteral("Events") },
        { "webhookEventCatalogUnavailable",
            QStringLiteral("Catalogue d'événements indisponible — saisissez les types séparés par des virgules."),
            QStringLiteral("Event catalog unavailable — enter event types separated by commas.") },
        { "webhookEventsCsv", QStringLiteral("Événements (CSV)"), QStringLiteral("Events (CSV)") },
        { "webhookRequiredFields", QStringLiteral("Nom, URL et au moins un événement sont obligatoires."),
            QStringLiteral("Name, URL and at least one event are required.") },
        { "commonCancel", QStringLiteral("Annuler"), QStringLiteral("Cancel") },
        { "commonCreate", QStringLiteral("Créer"), QStringLiteral("Create") },
        { "adminGroups", QStringLiteral("Groupes"), QStringLiteral("Groups") },
        { "adminOrgStorage", QStringLiteral("Stockage de l'organisation"), QStringLiteral("Organization storage") },
        { "adminOrgStorageSubtitle", QStringLiteral("Quota attribué par l'offre + répartition du stockage"),
            QStringLiteral("Quota assigned by your plan + storage breakdown") },
        { "adminSharingPolicies", QStringLiteral("Politiques de partage"), QStringLiteral("Sharing policies") },
        { "adminSharingPoliciesSubtitle", QStringLiteral("Règles des liens publics et du repartage"),
            QStringLiteral("Public link and resharing rules") },
        { "orgQuotaAssignedByPlan",
            QStringLiteral(
                "Le quota de stockage est attribué par votre offre. Il n'est pas modifiable depuis l'application."),
            QStringLiteral("The storage quota is assigned by your plan. It cannot be edited from the app.") },
        { "orgQuotaNoneConfigured", QStringLiteral("Aucun quota configuré"), QStringLiteral("No quota configured") },
        { "orgQuotaNoneConfiguredHelp",
            QStringLiteral("Aucun abonnement n'a encore attribué de quota — le quota est attribué par l'offre."),
            QStringLiteral("No subscription has assigned a quota yet — the quota is assigned by the plan.") },
        { "orgQuotaUnlimitedStorage", QStringLiteral("Stockage illimité"), QStringLiteral("Unlimited storage") },
        { "orgQuotaUnlimitedStorageHelp",
            QStringLiteral("Votre offre n'impose aucune limite de stockage à l'organisation."),
            QStringLiteral("Your plan does not impose any storage limit on the organization.") },
        { "orgQuotaNearLimit", QStringLiteral("L'organisation approche de son quota de stockage."),
            QStringLiteral("The organization is approaching its storage quota.") },
        { "groupQuotas", QStringLiteral("Quotas de groupe"), QStringLiteral("Group quotas") },
        { "groupQuotasUnavailable", QStringLiteral("Quotas de groupe indisponibles."),
            QStringLiteral("Group quotas unavailable.") },
        { "groupQuotasNone", QStringLiteral("Aucun quota de groupe configuré."),
            QStringLiteral("No group quota configured.") },
        { "groupQuotasOrgUnlimited",
            QStringLiteral("Quota d'organisation illimité : les quotas de groupe restent les seules limites."),
            QStringLiteral("Unlimited organization quota: group quotas remain the only limits.") },
        { "groupQuotasExceedOrg", QStringLiteral("La somme des quotas de groupe dépasse le quota de l'organisation."),
            QStringLiteral("The sum of group quotas exceeds the organization quota.") },
        { "storageBreakdownByCategory", QStringLiteral("Répartition par catégorie"),
            QStringLiteral("Breakdown by category") },
        { "storageBreakdownLoadFailed", QStringLiteral("Impossible de charger la répartition"),
            QStringLiteral("Unable to load the breakdown") },
        { "commonLoadMore", QStringLiteral("Charger plus"), QStringLiteral("Load more") },
        { "commonEdit", QStringLiteral("Modifier"), QStringLiteral("Edit") },
        { "webhookFilterAll", QStringLiteral("Tous"), QStringLiteral("All") },
        { "webhookStatusPending", QStringLiteral("En attente"), QStringLiteral("Pending") },
        { "webhookStatusDelivering", QStringLiteral("En cours"), QStringLiteral("Delivering") },
        { "webhookStatusSuccess", QStringLiteral("Succès"), QStringLiteral("Success") },
        { "webhookStatusFailed", QStringLiteral("Échec"), QStringLiteral("Failed") },
        { "webhookStatusGivenUp", QStringLiteral("Abandonné"), QStringLiteral("Given up") },
        { "webhookReplay", QStringLiteral("Rejouer"), QStringLiteral("Replay") },
        { "webhookReplayScheduled", QStringLiteral("Rejeu programmé — vérifiez le journal."),
            QStringLiteral("Replay scheduled — check the delivery log.") },
        { "webhookReplayUnavailable", QStringLiteral("Rejeu non disponible sur ce serveur."),
            QStringLiteral("Replay is not available on this server.") },
        { "notificationsMarkAllRead", QStringLiteral("Tout marquer comme lu"), QStringLiteral("Mark all as read") },
        { "notificationsUnreadOnly", QStringLiteral("Non lues uniquement"), QStringLiteral("Unread only") },
        { "notificationsToday", QStringLiteral("Aujourd'hui"), QStringLiteral("Today") },
        { "notificationsEarlier", QStringLiteral("Plus ancien"), QStringLiteral("Earlier") },
        { "notificationsNoUnread", QStringLiteral("Aucune notification non lue"),
            QStringLiteral("No unread notifications") },
        { "notificationsNone", QStringLiteral("Aucune notification"), QStringLiteral("No notifications") },
        { "notificationsAllCaughtUp", QStringLiteral("Vous êtes à jour."), QStringLiteral("You are all caught up.") },
        { "notificationsNewShare", QStringLiteral("Nouveau partage"), QStringLiteral("New share") },
        { "notificationsShareRevoked", QStringLiteral("Partage révoqué"), QStringLiteral("Share revoked") },
        { "notificationsQuotaAlert", QStringLiteral("Alerte quota"), QStringLiteral("Quota alert") },
        { "notificationsItemUnavailable", QStringLiteral("Cet élément n'est pas disponible sur cet appareil."),
            QStringLiteral("This item is not available on this device.") },
        { "storageQuotaNotConfigured", QStringLiteral("Quota non configuré"), QStringLiteral("Quota not configured") },
        { "storageQuotaNotConfiguredHelp",
            QStringLiteral("Aucun quota d'organisation n'est configuré : le quota est attribué par l'offre de votre "
                           "organisation."),
            QStringLiteral("No organization quota is configured: the quota is assigned by your organization's plan.") },
        { "storageUnlimited", QStringLiteral("Illimité"), QStringLiteral("Unlimited") },
        { "trashDeleteForeverWarning",
            QStringLiteral("Cette action est irréversible. Le fichier sera supprimé de MinIO et le quota décrémenté."),
            QStringLiteral(
                "This action is irreversible. The file will be removed from MinIO and the quota decremented.") },
        { "trashDeleteForever", QStringLiteral("Supprimer définitivement"), QStringLiteral("Delete forever") },
        { "trashTitle", QStringLiteral("Corbeille"), QStringLiteral("Trash") },
        { "trashEmptyTitle", QStringLiteral("Corbeille vide"), QStringLiteral("Trash is empty") },
        { "trashEmptyHelp", QStringLiteral("Les éléments supprimés apparaissent ici pendant 30 jours."),
            QStringLiteral("Deleted items appear here for 30 days.") },
        { "trashDeletedOn", QStringLiteral("Supprimé le"), QStringLiteral("Deleted on") },
        { "trashRetentionInfo",
            QStringLiteral("Les éléments supprimés sont conservés 30 jours avant leur suppression définitive."),
            QStringLiteral("Deleted items are kept for 30 days before being permanently removed.") },
        { "trashItemRestored", QStringLiteral("Élément restauré."), QStringLiteral("Item restored.") },
        { "trashEmptyAction", QStringLiteral("Vider la corbeille"), QStringLiteral("Empty trash") },
        { "trashEmptyQuestion", QStringLiteral("Vider la corbeille ?"), QStringLiteral("Empty trash?") },
        { "trashEmptyConfirm", QStringLiteral("Vider"), QStringLiteral("Empty") },
        { "trashEmptyWholeMessage",
            QStringLiteral("Toute la corbeille sera supprimée définitivement, y compris les éléments non affichés. "
                           "Cette action est irréversible."),
            QStringLiteral("The whole trash will be permanently deleted, including the items not shown. "
                           "This action is irreversible.") },
        { "trashRestoreAll", QStringLiteral("Tout restaurer"), QStringLiteral("Restore all") },
        { "trashRestoreAllQuestion", QStringLiteral("Tout restaurer ?"), QStringLiteral("Restore everything?") },
        { "trashFolder", QStringLiteral("Dossier"), QStringLiteral("Folder") },
        { "trashRestore", QStringLiteral("Restaurer"), QStringLiteral("Restore") },
    };
    // Returned by reference to the one static table; both fixedTexts_data and
    // everyCatalogueTextIsChecked read it.
    return texts;
}

// The catalogue's accessors by key: only the keys come from the catalogue, never the texts.
QHash<QString, TextAccessor> catalogueAccessors()
{
    // Filled anew on each call and returned by value. A QHash has no defined order, which is
    // enough here because callers either look up a single key or turn the keys into a set.
    QHash<QString, TextAccessor> accessors;
// One token gives both the string key and the member pointer, so they cannot drift apart: for
// errorRetry this becomes accessors.insert(QStringLiteral("errorRetry"), &AppL10n::errorRetry).
// The fr and en arguments are accepted to fit the catalogue macro and then dropped, which keeps
// the catalogue's wording out of the expected values. An accessor that takes arguments does not
// convert to TextAccessor and would stop the build, so texts with a count or a name are tested
// separately below.
#define KORVANE_L10N_ACCESSOR(key, fr, en) accessors.insert(QStringLiteral(#key), &AppL10n::key);
    // Expands the macro above once per catalogue entry, so a new entry gets its accessor here with
    // no edit to this function.
    KORVANE_L10N_TEXTS(KORVANE_L10N_ACCESSOR)
#undef KORVANE_L10N_ACCESSOR
    return accessors;
}

} // namespace

// The tests are private slots because Qt Test finds them through the meta-object and runs private
// slots as test functions. Since the class is declared in a .cpp file, its meta-object code comes
// from the .moc include at the end, which has to stay after the class definitions.
class AppL10nTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Supplies spellings of a locale code that must all reduce to one of the two plain language
    // codes.
    void lookupByLocale_data()
    {
        // Columns have to be declared before the first row, and each row streams its values in
        // this same order. QFETCH later finds them by name and type, so renaming a column means
        // renaming the variable that fetches it.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr") << "fr" << "fr";
        QTest::newRow("en") << "en" << "en";
        // The underscore form, as QLocale::name() writes it: the region is ignored and en_GB gives
        // en.
        QTest::newRow("region") << "en_GB" << "en";
        // The hyphen form of language tags: fr-CA gives fr, so both separators have to be
        // understood.
        QTest::newRow("tag") << "fr-CA" << "fr";
        // Letter case must not matter on input, while the reported locale name is still lower
        // case.
        QTest::newRow("case") << "EN" << "en";
    }
    // Runs once per row and passes the code as written, without normalising it first, so the
    // reduction to a language has to happen inside the lookup.
    void lookupByLocale()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(lookupAppL10n(code).localeName(), expected);
        // The delegate must accept the same raw spellings as the lookup; if it refused en_GB, a
        // code that has a catalogue would be reported as unsupported.
        QVERIFY(AppL10nDelegate().isSupported(code));
    }

    // Covers the two ways of treating an unknown code: lookupAppL10n throws, while forCodeOrFrench
    // gives a usable catalogue. Callers holding a code they have not checked need the second one
    // or a call to isSupported first.
    void unsupportedLocales()
    {
        QVERIFY(!AppL10n::isSupported(QStringLiteral("de")));
        QVERIFY(!AppL10n::isSupported(QStringLiteral("iw")));
        // The exception type is part of what is checked: the macro fails both when nothing is
        // thrown and when the exception is not a std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppL10n(QStringLiteral("de")));
        // A saved preference in another language falls back to French.
        QCOMPARE(AppL10n::forCodeOrFrench(QStringLiteral("de")).localeName(), QStringLiteral("fr"));
        // A null string, as when no preference exists, takes the same fallback as an unknown
        // language instead of throwing.
        QCOMPARE(AppL10n::forCodeOrFrench(QString()).localeName(), QStringLiteral("fr"));
        // List comparison depends on order, so en has to come before fr. Adding a language changes
        // this line as well as the de rows above if that is the one added.
        QCOMPARE(AppL10n::supportedLocales(), QStringList({"en", "fr"}));
        // Two separately created delegates count as equivalent, so replacing one with another does
        // not ask for a reload.
        QVERIFY(!AppL10nDelegate().shouldReload(AppL10nDelegate()));
    }

    // Makes one row per table entry, tagged with its key, so a failure report names the text
    // concerned and the remaining texts are still checked.
    void fixedTexts_data()
    {
        // The key travels as a string, not as a member pointer, because QString is already a type
        // that test data can hold and print.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("english");
        for (const CatalogueText& text : expectedTexts())
            QTest::newRow(text.key) << QString::fromLatin1(text.key) << text.french << text.english;
    }
    // Reads each text along two paths, from a catalogue object created directly and from the one
    // the lookup returns. A lookup that mixed up the languages would pass the first pair of
    // comparisons and fail the second.
    void fixedTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, french);
        QFETCH(QString, english);
        // QHash::value returns a default-constructed value for a missing key, which for a member
        // pointer is null.
        const TextAccessor accessor = catalogueAccessors().value(key);
        // Has to come before the calls below, since calling through a null member pointer is
        // undefined behaviour. A failed check leaves the function, so the row ends here with a
        // message instead of a crash.
        QVERIFY2(accessor, "the catalogue has no such text");
        // The accessor was taken from the base class AppL10n, and the object on the left decides
        // the language. The inner parentheses are needed because the function call binds tighter
        // than the .* operator.
        QCOMPARE((AppL10nFr().*accessor)(), french);
        QCOMPARE((AppL10nEn().*accessor)(), english);
        // A failed comparison ends the row, so when the French text above is wrong, the remaining
        // checks of that key do not run until it is corrected.
        QCOMPARE((lookupAppL10n(QStringLiteral("fr")).*accessor)(), french);
        QCOMPARE((lookupAppL10n(QStringLiteral("en")).*accessor)(), english);
    }

    // A text added to the catalogue is added to the table above too.
    void everyCatalogueTextIsChecked()
    {
        // Compared as sets, because the table follows its written order and the hash has none.
        QSet<QString> tableKeys;
        for (const CatalogueText& text : expectedTexts())
            tableKeys.insert(QString::fromLatin1(text.key));
        // Kept in a named variable so that begin() and end() below belong to the same list;
        // calling keys() twice would pair iterators from two different temporaries.
        const QList<QString> catalogueKeys = catalogueAccessors().keys();
        // Equality works in both directions: it fails for a catalogue text absent from the table
        // and for a table key the catalogue no longer has. The second case also fails in
        // fixedTexts, but the first can only be noticed here, because fixedTexts runs over the
        // table's rows alone.
        QCOMPARE(tableKeys, QSet<QString>(catalogueKeys.begin(), catalogueKeys.end()));
    }

    // Each row checks two texts for the same count, because the two do not follow the same rule in
    // French. The counts 0, 1 and 2 are the smallest set that shows where each form begins.
    void pluralForms_data()
    {
        QTest::addColumn<QString>("locale");
        // The type must match exactly, which is why the rows write qint64(1): a bare 1 is an int
        // and Qt Test would reject it for this column.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("emptyConfirm");
        // Plain literals are enough for the QString columns, because Qt Test converts a const
        // char* from UTF-8 when it is streamed in, so the accents survive.
        QTest::newRow("fr 1") << "fr" << qint64(1) << "1 élément restauré."
                              << "1 élément sera supprimé définitivement. Cette action est irréversible.";
        // The plural is more than a changed ending: the French confirmation also gains the
        // article, from "1 élément sera" to "Les 2 éléments seront". The two forms are therefore
        // best kept as whole sentences.
        QTest::newRow("fr 2") << "fr" << qint64(2) << "2 éléments restaurés."
                              << "Les 2 éléments seront supprimés définitivement. Cette action est irréversible.";
        // The trash's outcome counts say "0 éléments"; elsewhere French 0 takes the one form.
        QTest::newRow("fr 0") << "fr" << qint64(0) << "0 éléments restaurés."
                              << "0 élément sera supprimé définitivement. Cette action est irréversible.";
        QTest::newRow("en 1") << "en" << qint64(1) << "1 item restored."
                              << "1 item will be permanently deleted. This action is irreversible.";
        QTest::newRow("en 2") << "en" << qint64(2) << "2 items restored."
                              << "2 items will be permanently deleted. This action is irreversible.";
        // Both English texts treat 0 like 2, so here, unlike in French, the restored message and
        // the confirmation agree on the form.
        QTest::newRow("en 0 takes the other form") << "en" << qint64(0) << "0 items restored."
                                                   << "0 items will be permanently deleted. This action is irreversible.";
    }
    // The count does two jobs in each call: it picks the form and it is printed in the text, so
    // both are checked by one comparison of the full string.
    void pluralForms()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, restored);
        QFETCH(QString, emptyConfirm);
        const AppL10n& l10n = lookupAppL10n(locale);
        QCOMPARE(l10n.trashRestored(count), restored);
        QCOMPARE(l10n.trashEmptyConfirmMessage(count), emptyConfirm);
    }

    // French takes the one form at 0 too; English only at 1.
    void webhookFailureCounts_data()
    {
        // These rows keep to the general French rule, unlike trashRestored, which uses the plural
        // at 0.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("fr 0") << "fr" << qint64(0) << QStringLiteral("0 échec consécutif");
        QTest::newRow("fr 1") << "fr" << qint64(1) << QStringLiteral("1 échec consécutif");
        // In the plural both the noun and the adjective change, "échecs consécutifs", whereas
        // English changes only the noun.
        QTest::newRow("fr 3") << "fr" << qint64(3) << QStringLiteral("3 échecs consécutifs");
        QTest::newRow("en 0") << "en" << qint64(0) << QStringLiteral("0 consecutive failures");
        QTest::newRow("en 1") << "en" << qint64(1) << QStringLiteral("1 consecutive failure");
        QTest::newRow("en 3") << "en" << qint64(3) << QStringLiteral("3 consecutive failures");
    }

    // Calls the accessor on the catalogue found by the row's locale; for fr and 0 the expected
    // result is "0 échec consécutif", for en and 0 it is "0 consecutive failures".
    void webhookFailureCounts()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(lookupAppL10n(locale).adminWebhooksConsecutiveFailures(count), text);
    }

    // Covers accessors that take arguments, which the generated table of accessors cannot hold.
    // Each line fixes where the values land and which wording surrounds them.
    void valuedTexts()
    {
        const AppL10n& fr = lookupAppL10n(QStringLiteral("fr"));
        const AppL10n& en = lookupAppL10n(QStringLiteral("en"));
        // The caller passes only the attempt number; the total of 5 is part of the text, so a
        // different maximum number of attempts would need a change in the catalogue.
        QCOMPARE(en.adminWebhooksDeliveryAttempt(2), QStringLiteral("attempt 2/5"));
        // Sizes arrive already formatted and are inserted unchanged, so the decimal comma and the
        // unit "Go" are the caller's task. The used amount comes first, the quota second.
        QCOMPARE(fr.orgQuotaUsedOf(QStringLiteral("1,5 Go"), QStringLiteral("10 Go")),
                 QStringLiteral("1,5 Go utilisés sur 10 Go"));
        // The argument is a whole percentage, 80 for 80 %, not a fraction such as 0.8.
        QCOMPARE(fr.orgQuotaWarningThreshold(80), QStringLiteral("Seuil d'avertissement : 80 %"));
        // Quotation marks belong to the translation: guillemets with inner spaces in French, curly
        // quotes in English. The caller passes the bare file name.
        QCOMPARE(fr.notificationOpenedInFiles(QStringLiteral("a.txt")), QStringLiteral("« a.txt » ouvert dans Fichiers."));
        QCOMPARE(en.notificationOpenedInFiles(QStringLiteral("a.txt")), QStringLiteral("“a.txt” opened in Files."));
        // This question uses straight quotes in both languages, unlike the notification above, so
        // the two styles are not interchangeable.
        QCOMPARE(fr.trashDeleteForeverQuestion(QStringLiteral("x")), QStringLiteral("Supprimer \"x\" définitivement ?"));
        QCOMPARE(en.trashDeleteForeverQuestion(QStringLiteral("x")), QStringLiteral("Permanently delete \"x\"?"));
        // Only the count of 1 takes the singular here. The 0 case below gives "0 éléments", the
        // same choice trashRestored makes.
        QCOMPARE(fr.trashEmptied(4), QStringLiteral("Corbeille vidée (4 éléments)"));
        QCOMPARE(fr.trashEmptied(0), QStringLiteral("Corbeille vidée (0 éléments)"));
        QCOMPARE(fr.trashEmptied(1), QStringLiteral("Corbeille vidée (1 élément)"));
        // The first argument is the number purged and the second the number of failures. Using
        // different values, 3 and 1, makes swapped arguments visible.
        QCOMPARE(fr.trashPartiallyEmptied(3, 1), QStringLiteral("Corbeille vidée partiellement : 3 purgés, 1 échecs"));
        QCOMPARE(en.trashRestoreAllConfirmMessage(5), QStringLiteral("All 5 items will be restored to their original location."));
        QCOMPARE(en.storageUsedUnlimited(QStringLiteral("3 GB")), QStringLiteral("3 GB used — unlimited storage"));
    }

    // Checks the search from a widget up through its parents in stages, each building on the one
    // before, so the order of the calls matters: once the child has its own catalogue, the root's
    // can no longer be seen from the grandchild.
    void widgetsFindTheCatalogueOfTheirAncestor()
    {
        // Parents are declared before their children so that destruction runs in reverse and each
        // child detaches first. In the other order a parent would try to delete a child that lives
        // on the stack.
        QWidget root;
        QWidget child(&root);
        QWidget grandChild(&child);
        // With nothing provided on the widget or its ancestors, the result is French.
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("fr"));
        // Set on the root and read two levels below, so the search has to continue past the child,
        // which has nothing of its own.
        AppL10n::provide(&root, QStringLiteral("en"));
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("en"));
        // The nearest ancestor wins even when its code is unknown: xx resolves to French and hides
        // the English of the root, instead of letting the search go on upwards.
        AppL10n::provide(&child, QStringLiteral("xx"));
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("fr"));
        // A null widget is accepted and gives French, so code without a widget at hand can still
        // ask for a text.
        QCOMPARE(AppL10n::of(nullptr).localeName(), QStringLiteral("fr"));
    }
};

KORVANE_TEST(AppL10nTest)

class KeyboardIntentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a key, its modifiers and the intent expected, with -1 standing for no intent.
    // A new shortcut needs a row here, and a neighbouring combination that must stay free deserves
    // one with -1.
    void bindings_data()
    {
        QTest::addColumn<int>("key");
        // Key, modifiers and index are all carried as int, so enum values are cast in the rows; a
        // Qt::Key streamed directly would not match the column's type.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("intentIndex");
        const int ctrl = Qt::ControlModifier;
        // The rows for K and V with this modifier show that Meta is accepted as well as Ctrl for a
        // shortcut.
        const int command = Qt::MetaModifier;
        const int shift = Qt::ShiftModifier;
        // Passing an intent converts it to the variant, whose index tells which alternative it
        // holds. Both the expected and the actual number come from the same variant type, so
        // reordering its alternatives breaks nothing here. Only the kind of intent is compared,
        // not any data inside it.
        const auto index = [](KeyboardIntent intent) { return int(intent.index()); };
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << index(OpenSearchIntent{});
        QTest::newRow("Command+K") << int(Qt::Key_K) << command << index(OpenSearchIntent{});
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << index(NewFolderIntent{});
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << index(UploadIntent{});
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << index(RefreshIntent{});
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << index(CopySelectedIntent{});
        QTest::newRow("Command+V") << int(Qt::Key_V) << command << index(PasteIntent{});
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << index(RenameSelectedIntent{});
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << index(DeleteSelectedIntent{});
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << index(SelectAllIntent{});
        // Shift is required: the row for Ctrl+S further down expects no intent at all.
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << index(ShareSelectedIntent{});
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << index(PublicLinkSelectedIntent{});
        QTest::newRow("Ctrl+?") << int(Qt::Key_Question) << ctrl << index(ShowHelpIntent{});
        // On layouts where the question mark is typed with Shift, the event carries Shift too, so
        // help has to open with and without it.
        QTest::newRow("Ctrl+Shift+? (shifted layouts)") << int(Qt::Key_Question) << (ctrl | shift) << index(ShowHelpIntent{});
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << index(ShowHelpIntent{});
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << index(NavBackIntent{});
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << index(NavForwardIntent{});
        // Qt adds KeypadModifier to keys pressed on the numeric keypad. It must be left out of the
        // match, otherwise Delete on the keypad would differ from the ordinary Delete key.
        QTest::newRow("keypad modifier ignored") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << index(DeleteSelectedIntent{});
        // A letter without a modifier must give nothing, so that ordinary typing does not open the
        // search.
        QTest::newRow("plain K") << int(Qt::Key_K) << 0 << -1;
        QTest::newRow("Ctrl+S without Shift") << int(Qt::Key_S) << ctrl << -1;
        // No intent is produced for Escape, which leaves the key to whoever handles it elsewhere.
        QTest::newRow("Escape is the browser's own") << int(Qt::Key_Escape) << 0 << -1;
    }
    // Hands a constructed event straight to the mapping function, so the result does not depend on
    // focus, a window or event delivery.
    void bindings()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, intentIndex);
        // The event is created without text, so a binding has to be recognised by its key code and
        // modifiers, not by the character typed.
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        const std::optional<KeyboardIntent> intent = keyboardIntentFor(event);
        // Folds the empty optional into -1, which cannot clash with a real intent because variant
        // indexes start at 0. The test on intent must come first, as an empty optional may not be
        // dereferenced.
        QCOMPARE(intent ? int(intent->index()) : -1, intentIndex);
    }
};

KORVANE_TEST(KeyboardIntentsTest)

#include "app_l10n_test.moc"
