/*
 * Supplies the French side of the text catalogue. Fixed texts are generated here from the French
 * column of the shared table, while texts that carry a name, date, size or count are declared one
 * by one and defined out of line.
 */
#pragma once

#include "l10n/app_l10n.h"

namespace korvane {

class AppL10nFr final : public AppL10n {
public:
    QString localeName() const override { return QStringLiteral("fr"); }
    // French uses the singular for zero as well as one, so 0 and 1 give true while 2 gives false.
    bool takesOneForm(qint64 count) const override { return count == 0 || count == 1; }

// Expands each table row into one override that returns its French literal; the English column is
// accepted but dropped. A row whose key the base class does not declare fails to compile because
// of override.
#define KORVANE_L10N_FR(key, fr, en) \
    QString key() const override { return QStringLiteral(fr); }
    KORVANE_L10N_TEXTS(KORVANE_L10N_FR)
#undef KORVANE_L10N_FR

    QString adminWebhooksLastSuccessAt(const QString& date) const override;
    QString adminWebhooksAutoDisabledOn(const QString& date) const override;
    QString adminWebhooksConsecutiveFailures(qint64 count) const override;
    QString adminWebhooksDeliveryAttempt(qint64 attempt) const override;
    QString adminWebhooksNextRetryAt(const QString& date) const override;
    QString orgQuotaUsed(const QString& used) const override;
    QString orgQuotaUsedOf(const QString& used, const QString& quota) const override;
    QString orgQuotaWarningThreshold(int percent) const override;
    QString orgQuotaGroupSum(const QString& sum) const override;
    QString orgQuotaOrganization(const QString& quota) const override;
    QString storageUsedUnlimited(const QString& used) const override;
    QString notificationOpenedInFiles(const QString& name) const override;
    QString trashDeleteForeverQuestion(const QString& name) const override;
    QString trashEmptyConfirmMessage(qint64 count) const override;
    QString trashEmptied(qint64 count) const override;
    QString trashPartiallyEmptied(qint64 purged, qint64 failed) const override;
    QString trashRestoreAllConfirmMessage(qint64 count) const override;
    QString trashRestored(qint64 count) const override;
    QString trashPartialRestore(qint64 restored, qint64 failed) const override;
};

} // namespace korvane
