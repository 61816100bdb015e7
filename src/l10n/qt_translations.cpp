/*
 * Loads Qt's own translations from the folder the Qt library reports and installs them on the
 * application.
 */
#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace korvane {

namespace {
Q_LOGGING_CATEGORY(lcQtTranslations, "korvane.l10n")
}

QTranslator* QtTranslations::install(QCoreApplication& app, const QString& localeCode)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // For "fr" the name is built as qtbase, underscore, locale: qtbase_fr.
    if (!translator->load(QLocale(localeCode), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCWarning(lcQtTranslations).noquote()
            << QStringLiteral("Traductions de Qt absentes pour %1 dans %2").arg(localeCode, folder);
        // Without this, the unused translator would live on as a child of the application.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace korvane
