#pragma once

#include "core/common/state_holder.h"

#include <QString>
#include <QStringList>

namespace korvane {

class Preferences;

// The interface language, a bare language code ("en" or "fr"), read from the preferences
// at construction so that the first frame is already in the right language.
class LocaleCubit : public StateHolder<QString> {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("korvane.locale.code");
    static inline const QString fallback = QStringLiteral("fr");

    explicit LocaleCubit(Preferences& preferences, QObject* parent = nullptr);

    // In the order the language menu lists them.
    static QStringList supportedLanguages();
    // Exact, case-sensitive match against the supported codes; anything else is French.
    static QString resolve(const QString& code);

    // Stores the resolved code, then publishes it. Throws PreferencesError when the
    // store refuses the write; nothing is published then.
    void setLanguage(const QString& code);

private:
    Preferences& m_preferences;
};

} // namespace korvane
