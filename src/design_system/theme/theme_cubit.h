#pragma once

#include "core/common/state_holder.h"
#include "design_system/theme/theme_preferences.h"

#include <QColor>
#include <QCoroTask>
#include <QList>

namespace korvane {

class Preferences;

// Holds the theme mode and seed; reads them from the plain preferences at construction
// and writes the mode when the user changes it. The preferences outlive the holder.
class ThemeCubit : public StateHolder<ThemePreferences> {
    Q_OBJECT
public:
    static inline const QString kModeKey = QStringLiteral("korvane.theme.mode");
    static inline const QString kSeedKey = QStringLiteral("korvane.theme.seed");
    // Seeds offered for the schemes; the first is the default.
    static const QList<QRgb>& seedPalette();

    explicit ThemeCubit(Preferences& preferences, QObject* parent = nullptr);

    // Stores the mode, then publishes it. A failed write reaches the caller and leaves
    // the state as it was.
    QCoro::Task<void> setMode(ThemeMode mode);

    static QString modeName(ThemeMode mode);
    static ThemeMode readMode(const std::optional<QString>& stored);
    static QColor readColor(const std::optional<qint64>& stored);

private:
    Preferences& m_preferences;
};

} // namespace korvane
