/*
 * Keeps the interface language limited to the supported codes, both when it is read from the
 * preferences and when it is set.
 */
#include "features/settings/application/locale_cubit.h"

#include "platform_adapter/preferences.h"

namespace korvane {

LocaleCubit::LocaleCubit(Preferences& preferences, QObject* parent)
    : StateHolder(resolve(preferences.getString(key).value_or(fallback)), parent)
    , m_preferences(preferences)
{
}

QStringList LocaleCubit::supportedLanguages() { return { QStringLiteral("en"), QStringLiteral("fr") }; }

QString LocaleCubit::resolve(const QString& code)
{
    const QStringList supported = supportedLanguages();
    for (const QString& language : supported) {
        if (language == code)
            return language;
    }
    return fallback;
}

void LocaleCubit::setLanguage(const QString& code)
{
    // The resolved code is what gets stored: "EN" matches neither "en" nor "fr", so "fr" is
    // written and published.
    const QString resolved = resolve(code);
    m_preferences.setString(key, resolved);
    publish(resolved);
}

} // namespace korvane

#include "moc_locale_cubit.cpp"
