/*
 * Holds the English texts that take arguments, built by joining fixed pieces around them. Dates,
 * sizes and names are inserted exactly as received. Where a count decides the wording,
 * takesOneForm picks between two complete sentences, so that verbs and pronouns agree as well as
 * the noun.
 */
#include "l10n/app_l10n_en.h"

namespace korvane {

namespace {
// Plain digits without group separators: 12500 gives "12500".
QString n(qint64 value) { return QString::number(value); }
} // namespace

QString AppL10nEn::adminWebhooksLastSuccessAt(const QString& date) const { return QStringLiteral("Last success: ") + date; }
QString AppL10nEn::adminWebhooksAutoDisabledOn(const QString& date) const { return QStringLiteral("Automatically disabled on ") + date; }
// 1 gives "1 consecutive failure", 3 gives "3 consecutive failures".
QString AppL10nEn::adminWebhooksConsecutiveFailures(qint64 count) const
{
    return takesOneForm(count) ? n(count) + QStringLiteral(" consecutive failure")
                               : n(count) + QStringLiteral(" consecutive failures");
}
// The total is part of the text, not an argument: 2 gives "attempt 2/5".
QString AppL10nEn::adminWebhooksDeliveryAttempt(qint64 attempt) const { return QStringLiteral("attempt ") + n(attempt) + QStringLiteral("/5"); }
QString AppL10nEn::adminWebhooksNextRetryAt(const QString& date) const { return QStringLiteral("Next attempt: ") + date; }
QString AppL10nEn::orgQuotaUsed(const QString& used) const { return used + QStringLiteral(" used"); }
QString AppL10nEn::orgQuotaUsedOf(const QString& used, const QString& quota) const
{
    return used + QStringLiteral(" used of ") + quota;
}
QString AppL10nEn::orgQuotaWarningThreshold(int percent) const
{
    // Takes a whole percentage, not a fraction: 80 gives "Warning threshold: 80 %".
    return QStringLiteral("Warning threshold: ") + n(percent) + QStringLiteral(" %");
}
QString AppL10nEn::orgQuotaGroupSum(const QString& sum) const { return QStringLiteral("Sum of group quotas: ") + sum; }
QString AppL10nEn::orgQuotaOrganization(const QString& quota) const { return QStringLiteral("Organization quota: ") + quota; }
QString AppL10nEn::storageUsedUnlimited(const QString& used) const { return used + QStringLiteral(" used — unlimited storage"); }
QString AppL10nEn::notificationOpenedInFiles(const QString& name) const
{
    return QStringLiteral("“") + name + QStringLiteral("” opened in Files.");
}
QString AppL10nEn::trashDeleteForeverQuestion(const QString& name) const
{
    return QStringLiteral("Permanently delete \"") + name + QStringLiteral("\"?");
}
// The count is shown in both forms: "1 item will be ..." or "4 items will be ...".
QString AppL10nEn::trashEmptyConfirmMessage(qint64 count) const
{
    return takesOneForm(count)
        ? n(count) + QStringLiteral(" item will be permanently deleted. This action is irreversible.")
        : n(count) + QStringLiteral(" items will be permanently deleted. This action is irreversible.");
}
QString AppL10nEn::trashEmptied(qint64 count) const
{
    return takesOneForm(count) ? QStringLiteral("Trash emptied (") + n(count) + QStringLiteral(" item)")
                               : QStringLiteral("Trash emptied (") + n(count) + QStringLiteral(" items)");
}
// "purged" and "failed" read the same for one or many, so no form has to be chosen here.
QString AppL10nEn::trashPartiallyEmptied(qint64 purged, qint64 failed) const
{
    return QStringLiteral("Trash partially emptied: ") + n(purged) + QStringLiteral(" purged, ") + n(failed)
        + QStringLiteral(" failed");
}
// The two forms differ in more than the noun: "All" appears just in the plural, and "its original
// location" becomes "their original location".
QString AppL10nEn::trashRestoreAllConfirmMessage(qint64 count) const
{
    return takesOneForm(count)
        ? n(count) + QStringLiteral(" item will be restored to its original location.")
        : QStringLiteral("All ") + n(count) + QStringLiteral(" items will be restored to their original location.");
}
QString AppL10nEn::trashRestored(qint64 count) const
{
    return takesOneForm(count) ? n(count) + QStringLiteral(" item restored.") : n(count) + QStringLiteral(" items restored.");
}
// The two numbers are independent: 3 and 1 give "Partial restore: 3 restored, 1 failed."
QString AppL10nEn::trashPartialRestore(qint64 restored, qint64 failed) const
{
    return QStringLiteral("Partial restore: ") + n(restored) + QStringLiteral(" restored, ") + n(failed)
        + QStringLiteral(" failed.");
}

} // namespace korvane
