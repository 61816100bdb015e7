#pragma once

#include "l10n/app_l10n_texts.h"

#include <QString>

class QObject;

namespace korvane {

// The localisation catalogue: the texts that exist in French and in English. Every
// other text of the application is French only. Sizes, dates and names arrive already
// formatted; counts choose between a one form and an other form by the language's
// plural rules.
class AppL10n {
public:
    virtual ~AppL10n() = default;

    // The canonical name of the catalogue's locale: "fr" or "en".
    virtual QString localeName() const = 0;
    bool isFrench() const { return localeName() == QLatin1String("fr"); }

    // True when a count takes the one form (French: 0 and 1; English: 1 only).
    virtual bool takesOneForm(qint64 count) const = 0;

#define KORVANE_L10N_DECLARE(key, fr, en) virtual QString key() const = 0;
    KORVANE_L10N_TEXTS(KORVANE_L10N_DECLARE)
#undef KORVANE_L10N_DECLARE

    // Webhooks
    virtual QString adminWebhooksLastSuccessAt(const QString& date) const = 0;
    virtual QString adminWebhooksAutoDisabledOn(const QString& date) const = 0;
    virtual QString adminWebhooksConsecutiveFailures(qint64 count) const = 0;
    virtual QString adminWebhooksDeliveryAttempt(qint64 attempt) const = 0;
    virtual QString adminWebhooksNextRetryAt(const QString& date) const = 0;
    // Organization quota
    virtual QString orgQuotaUsed(const QString& used) const = 0;
    virtual QString orgQuotaUsedOf(const QString& used, const QString& quota) const = 0;
    virtual QString orgQuotaWarningThreshold(int percent) const = 0;
    virtual QString orgQuotaGroupSum(const QString& sum) const = 0;
    virtual QString orgQuotaOrganization(const QString& quota) const = 0;
    // Storage page
    virtual QString storageUsedUnlimited(const QString& used) const = 0;
    // Notifications
    virtual QString notificationOpenedInFiles(const QString& name) const = 0;
    // Trash
    virtual QString trashDeleteForeverQuestion(const QString& name) const = 0;
    virtual QString trashEmptyConfirmMessage(qint64 count) const = 0;
    virtual QString trashEmptied(qint64 count) const = 0;
    virtual QString trashPartiallyEmptied(qint64 purged, qint64 failed) const = 0;
    virtual QString trashRestoreAllConfirmMessage(qint64 count) const = 0;
    virtual QString trashRestored(qint64 count) const = 0;
    virtual QString trashPartialRestore(qint64 restored, qint64 failed) const = 0;

    // The catalogue in force where an object (a widget) stands: the locale provided on
    // it or its nearest ancestor (the root view provides it), French when none is.
    static const AppL10n& of(const QObject* object);
    // Makes `localeCode` the locale of `object` and everything below it; an unsupported
    // code gives French.
    static void provide(QObject* object, const QString& localeCode);

    // The catalogue for a supported language code ("en" or "fr", deprecated forms
    // replaced first); throws std::invalid_argument for any other.
    static const AppL10n& lookup(const QString& localeCode);
    // Like lookup, but French for an unsupported or empty code (the preference rule).
    static const AppL10n& forCodeOrFrench(const QString& localeCode);
    static bool isSupported(const QString& localeCode);
    // Supported locales in order.
    static QStringList supportedLocales();

protected:
    AppL10n() = default;
};

// The catalogue of a locale; throws std::invalid_argument when the language is neither
// English nor French.
const AppL10n& lookupAppL10n(const QString& localeCode);

} // namespace korvane
