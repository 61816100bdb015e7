#pragma once

// Every fixed text of the catalogue, as X(key, French, English). AppL10n declares one
// accessor per key and each language implements it from its column, so a text cannot
// exist in one language only. Texts with values are written out in the classes.
#define KORVANE_L10N_TEXTS(X)                                                                                 \
    /* Error presentation */                                                                                \
    X(errorGeneric, "Une erreur est survenue. Réessayez dans quelques instants.",                            \
      "An error occurred. Please try again shortly.")                                                       \
    X(errorRetry, "Réessayer", "Retry")                                                                      \
    X(errorPayloadTooLarge, "Le fichier dépasse la taille maximale autorisée.",                             \
      "The file exceeds the maximum allowed size.")                                                         \
    X(errorRateLimited, "Trop de requêtes. Réessayez dans quelques instants.",                              \
      "Too many requests. Please try again shortly.")                                                       \
    X(errorConflict, "Cette opération entre en conflit avec l'état actuel.",                                \
      "This operation conflicts with the current state.")                                                   \
    X(errorAccessPolicyDenied,                                                                               \
      "Accès refusé par la politique de votre organisation : réseau non autorisé. Votre session reste "      \
      "valide — réessayez depuis un réseau autorisé.",                                                       \
      "Access denied by your organization's policy: network not allowed. Your session remains valid — "     \
      "retry from an allowed network.")                                                                     \
    X(errorMfaEnrollmentRequired,                                                                            \
      "Votre organisation exige l'authentification multifacteur. Activez un facteur depuis le portail web "  \
      "Korvane, puis reconnectez-vous.",                                                                     \
      "Your organization requires multi-factor authentication. Enroll a factor from the Korvane web "       \
      "portal, then sign in again.")                                                                        \
    X(errorForbidden, "Vous n'avez pas les droits nécessaires pour cette action.",                          \
      "You do not have the required permissions for this action.")                                          \
    X(errorNotFound, "Élément introuvable.", "Item not found.")                                              \
    X(errorSessionExpired, "Votre session a expiré. Veuillez vous reconnecter.",                            \
      "Your session has expired. Please sign in again.")                                                    \
    X(errorSignInAgain, "Se reconnecter", "Sign in again")                                                   \
    X(errorNetwork, "Impossible de se connecter au serveur. Vérifiez votre connexion réseau.",              \
      "Unable to connect to the server. Check your network connection.")                                    \
    X(errorSecureStoreUnavailable,                                                                           \
      "Le trousseau de clés du système ne répond pas : la session enregistrée n'a pas pu être lue. "         \
      "Déverrouillez-le ou réessayez.",                                                                      \
      "The system keyring is not responding: the saved session could not be read. Unlock it or try again.") \
    X(errorInvalidAuthAnswer,                                                                                \
      "Réponse invalide du service d'authentification. Réessayez dans quelques instants.",                  \
      "Invalid answer from the authentication service. Try again in a moment.")                            \
    /* Sign-in and second factor */                                                                         \
    X(loginMfaCodeLabel, "Code de vérification", "Verification code")                                        \
    X(loginMfaCodeHint, "Code à 6 chiffres de votre application d'authentification.",                       \
      "6-digit code from your authenticator app.")                                                          \
    X(loginMfaRequired, "Saisissez le code de votre application d'authentification pour terminer la connexion.", \
      "Enter the code from your authenticator app to complete sign-in.")                                    \
    X(loginMfaInvalid,                                                                                       \
      "Code de vérification incorrect. Saisissez le code affiché en ce moment par votre application "        \
      "d'authentification.",                                                                                 \
      "Incorrect verification code. Enter the code currently shown by your authenticator app.")            \
    X(loginInvalidCredentials, "Identifiant ou mot de passe invalide.", "Invalid username or password.")     \
    X(loginMfaCodeRequired, "Code à 6 chiffres requis", "6-digit code required")                             \
    /* Organization administration */                                                                       \
    X(adminSharingPolicyNotRetroactive,                                                                      \
      "Les liens déjà créés ne sont pas modifiés rétroactivement : ces règles ne s'appliquent qu'aux "       \
      "nouveaux liens et partages.",                                                                         \
      "Already created links are not modified retroactively: these rules only apply to new links and shares.")     \
    X(adminSharingPolicyDeploymentDefaults,                                                                  \
      "Valeurs héritées des défauts du déploiement — rien n'a encore été enregistré pour cette organisation.", \
      "Values inherited from deployment defaults — nothing has been saved for this organization yet.")  \
    X(adminRequireLinkPassword, "Mot de passe obligatoire sur les liens publics",                            \
      "Password required on public links")                                                                  \
    X(adminRequireLinkPasswordHelp, "Tout nouveau lien public devra être protégé par un mot de passe.",     \
      "Every new public link will have to be protected by a password.")                                             \
    X(adminRequireLinkExpiry, "Expiration obligatoire des liens publics", "Public link expiry required") \
    X(adminRequireLinkExpiryHelp, "Tout nouveau lien public recevra une date d'expiration.",                \
      "Every new public link will receive an expiry date.")                                                     \
    X(adminDefaultExpiryDays, "Délai d'expiration par défaut (jours)", "Default expiry (days)")              \
    X(adminDefaultExpiryDaysHelp, "Proposé à la création d'un lien public (0 à 3650 jours).",               \
      "Suggested when creating a public link (0 to 3650 days).")                                          \
    X(adminAllowReshare, "Autoriser le repartage", "Allow resharing")                                        \
    X(adminAllowReshareHelp, "Les destinataires d'un partage peuvent repartager l'élément à leur tour.",    \
      "Share recipients can reshare the item in turn.")                                                  \
    X(commonSave, "Enregistrer", "Save")                                                                     \
    X(adminSharingPoliciesSaved, "Politiques de partage enregistrées.", "Sharing policies saved.")           \
    X(adminExpiryDaysInvalid, "Saisissez un nombre entier entre 0 et 3650.",                                 \
      "Enter a whole number between 0 and 3650.")                                                           \
    X(webhookEditTitle, "Modifier le webhook", "Edit webhook")                                               \
    X(webhookNewTitle, "Nouveau webhook", "New webhook")                                                     \
    X(webhookName, "Nom", "Name")                                                                            \
    X(webhookTargetUrl, "URL de destination", "Target URL")                                             \
    X(webhookEvents, "Événements", "Events")                                                                 \
    X(webhookEventCatalogUnavailable,                                                                        \
      "Catalogue d'événements indisponible — saisissez les types séparés par des virgules.",                 \
      "Event catalog unavailable — enter event types separated by commas.")                                 \
    X(webhookEventsCsv, "Événements (CSV)", "Events (CSV)")                                                  \
    X(webhookRequiredFields, "Nom, URL et au moins un événement sont obligatoires.",                         \
      "Name, URL and at least one event are required.")                                                     \
    X(commonCancel, "Annuler", "Cancel")                                                                     \
    X(commonCreate, "Créer", "Create")                                                                       \
    X(adminGroups, "Groupes", "Groups")                                                                      \
    X(adminOrgStorage, "Stockage de l'organisation", "Organization storage")                                 \
    X(adminOrgStorageSubtitle, "Quota attribué par l'offre + répartition du stockage",                       \
      "Quota assigned by your plan + storage breakdown")                                                    \
    X(adminSharingPolicies, "Politiques de partage", "Sharing policies")                                     \
    X(adminSharingPoliciesSubtitle, "Règles des liens publics et du repartage",                              \
      "Public link and resharing rules")                                                               \
    X(orgQuotaAssignedByPlan,                                                                                \
      "Le quota de stockage est attribué par votre offre. Il n'est pas modifiable depuis l'application.",   \
      "The storage quota is assigned by your plan. It cannot be edited from the app.")                      \
    X(orgQuotaNoneConfigured, "Aucun quota configuré", "No quota configured")                                \
    X(orgQuotaNoneConfiguredHelp,                                                                            \
      "Aucun abonnement n'a encore attribué de quota — le quota est attribué par l'offre.",                  \
      "No subscription has assigned a quota yet — the quota is assigned by the plan.")                      \
    X(orgQuotaUnlimitedStorage, "Stockage illimité", "Unlimited storage")                                    \
    X(orgQuotaUnlimitedStorageHelp, "Votre offre n'impose aucune limite de stockage à l'organisation.",     \
      "Your plan does not impose any storage limit on the organization.")                                   \
    X(orgQuotaNearLimit, "L'organisation approche de son quota de stockage.",                                \
      "The organization is approaching its storage quota.")                                                 \
    X(groupQuotas, "Quotas de groupe", "Group quotas")                                                       \
    X(groupQuotasUnavailable, "Quotas de groupe indisponibles.", "Group quotas unavailable.")                \
    X(groupQuotasNone, "Aucun quota de groupe configuré.", "No group quota configured.")                     \
    X(groupQuotasOrgUnlimited,                                                                               \
      "Quota d'organisation illimité : les quotas de groupe restent les seules limites.",                    \
      "Unlimited organization quota: group quotas remain the only limits.")                                 \
    X(groupQuotasExceedOrg, "La somme des quotas de groupe dépasse le quota de l'organisation.",            \
      "The sum of group quotas exceeds the organization quota.")                                            \
    X(storageBreakdownByCategory, "Répartition par catégorie", "Breakdown by category")                      \
    X(storageBreakdownLoadFailed, "Impossible de charger la répartition", "Unable to load the breakdown")   \
    X(commonLoadMore, "Charger plus", "Load more")                                                           \
    X(commonEdit, "Modifier", "Edit")                                                                        \
    X(webhookFilterAll, "Tous", "All")                                                                       \
    X(webhookStatusPending, "En attente", "Pending")                                                         \
    X(webhookStatusDelivering, "En cours", "Delivering")                                                     \
    X(webhookStatusSuccess, "Succès", "Success")                                                             \
    X(webhookStatusFailed, "Échec", "Failed")                                                                \
    X(webhookStatusGivenUp, "Abandonné", "Given up")                                                         \
    X(webhookReplay, "Rejouer", "Replay")                                                                    \
    X(webhookReplayScheduled, "Rejeu programmé — vérifiez le journal.",                                      \
      "Replay scheduled — check the delivery log.")                                                         \
    X(webhookReplayUnavailable, "Rejeu non disponible sur ce serveur.", "Replay is not available on this server.") \
    /* Notifications */                                                                                     \
    X(notificationsMarkAllRead, "Tout marquer comme lu", "Mark all as read")                                 \
    X(notificationsUnreadOnly, "Non lues uniquement", "Unread only")                                         \
    X(notificationsToday, "Aujourd'hui", "Today")                                                            \
    X(notificationsEarlier, "Plus ancien", "Earlier")                                                        \
    X(notificationsNoUnread, "Aucune notification non lue", "No unread notifications")                       \
    X(notificationsNone, "Aucune notification", "No notifications")                                          \
    X(notificationsAllCaughtUp, "Vous êtes à jour.", "You are all caught up.")                               \
    X(notificationsNewShare, "Nouveau partage", "New share")                                                 \
    X(notificationsShareRevoked, "Partage révoqué", "Share revoked")                                         \
    X(notificationsQuotaAlert, "Alerte quota", "Quota alert")                                                \
    X(notificationsItemUnavailable, "Cet élément n'est pas disponible sur cet appareil.",                   \
      "This item is not available on this device.")                                                         \
    /* Storage page */                                                                                      \
    X(storageQuotaNotConfigured, "Quota non configuré", "Quota not configured")                              \
    X(storageQuotaNotConfiguredHelp,                                                                         \
      "Aucun quota d'organisation n'est configuré : le quota est attribué par l'offre de votre organisation.", \
      "No organization quota is configured: the quota is assigned by your organization's plan.")            \
    X(storageUnlimited, "Illimité", "Unlimited")                                                             \
    /* Trash */                                                                                             \
    X(trashDeleteForeverWarning,                                                                             \
      "Cette action est irréversible. Le fichier sera supprimé de MinIO et le quota décrémenté.",           \
      "This action is irreversible. The file will be removed from MinIO and the quota decremented.")         \
    X(trashDeleteForever, "Supprimer définitivement", "Delete forever")                                      \
    X(trashTitle, "Corbeille", "Trash")                                                                      \
    X(trashEmptyTitle, "Corbeille vide", "Trash is empty")                                                   \
    X(trashEmptyHelp, "Les éléments supprimés apparaissent ici pendant 30 jours.",                          \
      "Deleted items appear here for 30 days.")                                                             \
    X(trashDeletedOn, "Supprimé le", "Deleted on")                                                           \
    X(trashRetentionInfo, "Les éléments supprimés sont conservés 30 jours avant leur suppression définitive.", \
      "Deleted items are kept for 30 days before being permanently removed.")                            \
    X(trashItemRestored, "Élément restauré.", "Item restored.")                                              \
    X(trashEmptyAction, "Vider la corbeille", "Empty trash")                                                 \
    X(trashEmptyQuestion, "Vider la corbeille ?", "Empty trash?")                                            \
    X(trashEmptyConfirm, "Vider", "Empty")                                                                   \
    X(trashEmptyWholeMessage,                                                                                \
      "Toute la corbeille sera supprimée définitivement, y compris les éléments non affichés. Cette action est irréversible.", \
      "The whole trash will be permanently deleted, including the items not shown. This action is irreversible.") \
    X(trashRestoreAll, "Tout restaurer", "Restore all")                                                      \
    X(trashRestoreAllQuestion, "Tout restaurer ?", "Restore everything?")                                    \
    X(trashFolder, "Dossier", "Folder")                                                                      \
    X(trashRestore, "Restaurer", "Restore")
