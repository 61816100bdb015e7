#include "design_system/theme/theme_cubit.h"

namespace korvane {

namespace {
ThemePreferences readInitial(const ThemePreferenceStore& store)
{
    const ThemeMode mode = ThemeCubit::readMode(store.readString ? store.readString(ThemeCubit::kModeKey)
                                                                 : std::nullopt);
    const QColor seed = ThemeCubit::readColor(store.readInt ? store.readInt(ThemeCubit::kSeedKey) : std::nullopt);
    return ThemePreferences{mode, seed.rgba()};
}
} // namespace

const QList<QRgb>& ThemeCubit::seedPalette()
{
    static const QList<QRgb> palette{0xFF0C60F7, 0xFF2E7D32, 0xFF6A1B9A, 0xFFC62828,
                                     0xFFEF6C00, 0xFF455A64, 0xFF00838F, 0xFF558B2F};
    return palette;
}

ThemeCubit::ThemeCubit(ThemePreferenceStore store, QObject* parent)
    : StateHolder(readInitial(store), parent), m_store(std::move(store))
{
}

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
    const auto argb = static_cast<quint32>(*stored);
    return QColor::fromRgbF(((argb >> 16) & 0xFF) / 255.0F, ((argb >> 8) & 0xFF) / 255.0F, (argb & 0xFF) / 255.0F,
                            ((argb >> 24) & 0xFF) / 255.0F);
}

QCoro::Task<void> ThemeCubit::setMode(ThemeMode mode)
{
    const QString name = modeName(mode);
    co_await m_store.writeString(kModeKey, name);
    if (isClosed())
        co_return;
    publish(state().copyWith(mode));
}

} // namespace korvane
