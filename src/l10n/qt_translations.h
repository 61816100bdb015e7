#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace korvane {

// Qt's own texts (the file picker's "Look in", "Cancel", the context menus of text
// fields) in the application's language. The catalogue comes from the system's Qt
// translations; without it Qt's texts stay in English.
class QtTranslations {
public:
    // Installs qtbase's catalogue for the locale code ("fr") on the application and
    // returns the translator (owned by the application), or nullptr when the system has
    // no catalogue for it.
    static QTranslator* install(QCoreApplication& app, const QString& localeCode);
};

} // namespace korvane
