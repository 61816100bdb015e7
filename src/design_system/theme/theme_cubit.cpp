/*
 * Loads the theme choice from preferences, holds it as state and stores mode changes before
 * publishing them. Missing or unknown stored values fall back to defaults instead of failing.
 */
#include "design_system/theme/theme_cubit.h"

#include "platform_adapter/preferences.h"

namespace korvane {

namespace {
// A free function because its result is needed for the base class, which is initialised before
// m_preferences.
ThemePreferences readInitial(const Preferences& preferences)
{
    const ThemeMode mode = ThemeCubit::readMode(preferences.getString(ThemeCubit::kModeKey));
    const QColor seed = ThemeCubit::readColor(preferences.getInt(ThemeCubit::kSeedKey));
    return ThemePreferences { mode, seed.rgba() };
}
} // namespace

const QList<QRgb>& ThemeCubit::seedPalette()
{
    // The first entry is used when no seed is stored and equals the default in ThemePreferences;
    // keep the two in step.
    static const QList<QRgb> palette { 0xFF0C60F7, 0xFF2E7D32, 0xFF6A1B9A, 0xFFC62828, 0xFFEF6C00, 0xFF455A64,
        0xFF00838F, 0xFF558B2F };
    return palette;
}

ThemeCubit::ThemeCubit(Preferences& preferences, QObject* parent)
    : StateHolder(readInitial(preferences), parent)
    , m_preferences(preferences)
{
}

// These names are the stored format that readMode parses, so renaming one makes saved choices read
// back as System.
QString ThemeCubit::modeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode ThemeCubit::readMode(const std::optional<QString>& stored)
{
    if (stored == QStringLiteral("light"))
        return ThemeMode::Light;
    if (stored == QStringLiteral("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QColor ThemeCubit::readColor(const std::optional<qint64>& stored)
{
    if (!stored)
        return QColor::fromRgba(seedPalette().first());
    // The cast keeps the low 32 bits, so 4279001335 and -15965961 both become 0xFF0C60F7: alpha
    // 255, red 12, green 96, blue 247.
    const auto argb = static_cast<quint32>(*stored);
    return QColor::fromRgbF(((argb >> 16) & 0xFF) / 255.0F, ((argb >> 8) & 0xFF) / 255.0F, (argb & 0xFF) / 255.0F,
        ((argb >> 24) & 0xFF) / 255.0F);
}

QCoro::Task<void> ThemeCubit::setMode(ThemeMode mode)
{
    // A write that throws reaches the caller and leaves the state as it was.
    m_preferences.setString(kModeKey, modeName(mode));
    // The holder may be closed by now; the stored mode stays, but nothing is published.
    if (isClosed())
        co_return;
    publish(state().copyWith(mode));
}

} // namespace korvane

#include "moc_theme_cubit.cpp"
