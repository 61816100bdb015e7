/*
 * Finds the text catalogue, French or English, for a locale code or for an object in the widget
 * tree. provide stores a locale on an object as a dynamic property, and of walks up the parents
 * until it finds one. Codes are reduced to their language before they are compared, so "en-GB" and
 * "en" give the same catalogue.
 */
#include "l10n/app_l10n.h"

#include "l10n/app_l10n_en.h"
#include "l10n/app_l10n_fr.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace korvane {

namespace {

const char* const kLocaleProperty = "korvaneL10nLocale";

// Built on first use and kept until the program ends, so callers may hold the reference.
const AppL10nFr& french()
{
    static const AppL10nFr catalogue;
    return catalogue;
}

const AppL10nEn& english()
{
    static const AppL10nEn catalogue;
    return catalogue;
}

// The language subtag of a locale name ("fr_CA", "en-GB", "iw"), lower case, with the
// deprecated codes of the language-subtag registry replaced by their current form.
QString languageCode(const QString& localeCode)
{
    QString language = localeCode.trimmed().section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    static const QHash<QString, QString> replacements = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("sh"), QStringLiteral("sr")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    // A code that is not in the table is returned as it is. None of the replacements gives "en" or
    // "fr", so these codes stay unsupported.
    return replacements.value(language, language);
}

} // namespace

bool AppL10n::isSupported(const QString& localeCode)
{
    const QString language = languageCode(localeCode);
    return language == QLatin1String("en") || language == QLatin1String("fr");
}

QStringList AppL10n::supportedLocales() { return {QStringLiteral("en"), QStringLiteral("fr")}; }

const AppL10n& AppL10n::lookup(const QString& localeCode)
{
    const QString language = languageCode(localeCode);
    if (language == QLatin1String("en"))
        return english();
    if (language == QLatin1String("fr"))
        return french();
    throw std::invalid_argument("AppL10n: unsupported locale " + localeCode.toStdString());
}

const AppL10n& AppL10n::forCodeOrFrench(const QString& localeCode)
{
    // Testing first means lookup cannot throw here.
    return isSupported(localeCode) ? lookup(localeCode) : french();
}

const AppL10n& lookupAppL10n(const QString& localeCode) { return AppL10n::lookup(localeCode); }

const AppL10n& AppL10n::of(const QObject* object)
{
    // The object itself is asked first, then its parents; a null object goes straight to French.
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant code = o->property(kLocaleProperty);
        if (code.isValid())
            return forCodeOrFrench(code.toString());
    }
    return french();
}

void AppL10n::provide(QObject* object, const QString& localeCode)
{
    // Stores the catalogue's own name rather than the code given: "en-GB" is kept as "en", "de" as
    // "fr".
    object->setProperty(kLocaleProperty, forCodeOrFrench(localeCode).localeName());
}

} // namespace korvane
