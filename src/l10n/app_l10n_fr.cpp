/*
 * Holds the French texts that take arguments, the counterparts of the English ones, with the
 * arguments inserted as received. Counts follow one of two rules. The general one asks
 * takesOneForm, which puts 0 with the singular, while the messages that report a finished trash
 * action compare with 1, which puts 0 with the plural. Check which rule a method uses before
 * changing it or copying it for a new text.
 */
#include "l10n/app_l10n_fr.h"

namespace korvane {

namespace {
// Plain digits, without the spaces French puts between thousands: 12500 gives "12500".
QString frNumber(qint64 value) { return QString::number(value); }
} // namespace

// The one form carries the count too, so a French 0 reads "0 élément ..." rather than
// a wrong "1".

QString AppL10nFr::adminWebhooksLastSuccessAt(const QString& date) const { return QStringLiteral("Dernier succès : ") + date; }
QString AppL10nFr::adminWebhooksAutoDisabledOn(const QString& date) const
{
    return QStringLiteral("Désactivé automatiquement le ") + date;
}
// General rule: 0 gives "0 échec consécutif", 2 gives "2 échecs consécutifs".
QString AppL10nFr::adminWebhooksConsecutiveFailures(qint64 count) const
{
    return takesOneForm(count) ? frNumber(count) + QStringLiteral(" échec consécutif")
                               : frNumber(count) + QStringLiteral(" échecs consécutifs");
}
// As in English, the total is fixed in the text: 2 gives "tentative 2/5".
QString AppL10nFr::adminWebhooksDeliveryAttempt(qint64 attempt) const { return QStringLiteral("tentative ") + frNumber(attempt) + QStringLiteral("/5"); }
QString AppL10nFr::adminWebhooksNextRetryAt(const QString& date) const { return QStringLiteral("Prochaine tentative : ") + date; }
QString AppL10nFr::orgQuotaUsed(const QString& used) const { return used + QStringLiteral(" utilisés"); }
QString AppL10nFr::orgQuotaUsedOf(const QString& used, const QString& quota) const
{
    return used + QStringLiteral(" utilisés sur ") + quota;
}
QString AppL10nFr::orgQuotaWarningThreshold(int percent) const
{
    return QStringLiteral("Seuil d'avertissement : ") + frNumber(percent) + QStringLiteral(" %");
}
QString AppL10nFr::orgQuotaGroupSum(const QString& sum) const { return QStringLiteral("Somme des quotas de groupe : ") + sum; }
QString AppL10nFr::orgQuotaOrganization(const QString& quota) const { return QStringLiteral("Quota de l'organisation : ") + quota; }
QString AppL10nFr::storageUsedUnlimited(const QString& used) const { return used + QStringLiteral(" utilisés — stockage illimité"); }
QString AppL10nFr::notificationOpenedInFiles(const QString& name) const
{
    return QStringLiteral("« ") + name + QStringLiteral(" » ouvert dans Fichiers.");
}
QString AppL10nFr::trashDeleteForeverQuestion(const QString& name) const
{
    return QStringLiteral("Supprimer \"") + name + QStringLiteral("\" définitivement ?");
}
// This question comes before the action and keeps the general rule, so 0 reads "0 élément sera
// supprimé". The plural also needs the article "Les" in front, hence two whole sentences.
QString AppL10nFr::trashEmptyConfirmMessage(qint64 count) const
{
    return takesOneForm(count)
        ? frNumber(count) + QStringLiteral(" élément sera supprimé définitivement. Cette action est irréversible.")
        : QStringLiteral("Les ") + frNumber(count) + QStringLiteral(" éléments seront supprimés définitivement. Cette action est irréversible.");
}
// The trash's outcome counts say "0 éléments": nothing done is told in the plural, unlike
// the catalogue's general rule for French.
QString AppL10nFr::trashEmptied(qint64 count) const
{
    // 0 gives "Corbeille vidée (0 éléments)", where takesOneForm would have given "0 élément".
    return count == 1 ? QStringLiteral("Corbeille vidée (") + frNumber(count) + QStringLiteral(" élément)")
                               : QStringLiteral("Corbeille vidée (") + frNumber(count) + QStringLiteral(" éléments)");
}
QString AppL10nFr::trashPartiallyEmptied(qint64 purged, qint64 failed) const
{
    return QStringLiteral("Corbeille vidée partiellement : ") + frNumber(purged) + QStringLiteral(" purgés, ") + frNumber(failed)
        + QStringLiteral(" échecs");
}
// Article, verb, participle and possessive all change with the number: "1 élément sera restauré à
// son emplacement", "Les 3 éléments seront restaurés à leur emplacement".
QString AppL10nFr::trashRestoreAllConfirmMessage(qint64 count) const
{
    return takesOneForm(count)
        ? frNumber(count) + QStringLiteral(" élément sera restauré à son emplacement d'origine.")
        : QStringLiteral("Les ") + frNumber(count) + QStringLiteral(" éléments seront restaurés à leur emplacement d'origine.");
}
QString AppL10nFr::trashRestored(qint64 count) const
{
    // Compares with 1 for the same reason as trashEmptied: 0 gives "0 éléments restaurés."
    return count == 1 ? frNumber(count) + QStringLiteral(" élément restauré.")
                               : frNumber(count) + QStringLiteral(" éléments restaurés.");
}
QString AppL10nFr::trashPartialRestore(qint64 restored, qint64 failed) const
{
    return QStringLiteral("Restauration partielle : ") + frNumber(restored) + QStringLiteral(" restaurés, ") + frNumber(failed)
        + QStringLiteral(" échecs.");
}

} // namespace korvane
