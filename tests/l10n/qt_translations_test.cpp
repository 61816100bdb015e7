/*
 * Checks that installing French turns the strings of Qt's own dialogs French, and that a language
 * without a catalogue changes nothing. Both tests look up the same QFileDialog text on one shared
 * application object, so the first has to take its translator off again before the second can
 * expect English.
 */
#include "l10n/qt_translations.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace korvane;

// Qt's own dialogs take the application's language from the system's catalogue.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frenchCatalogueTranslatesQtsOwnTexts()
    {
        const QString english = QStringLiteral("Look in:");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), english);
        QTranslator* translator = QtTranslations::install(*QCoreApplication::instance(), QStringLiteral("fr"));
        QVERIFY2(translator, "qtbase_fr.qm missing: scripts/setup installs qt6-translations-l10n");
        const QString french = QCoreApplication::translate("QFileDialog", "Look in:");
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        // Both texts are already copied. The translator goes before the checks because a failing
        // check returns at once and would leave French installed for the next test.
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY(french != english && !french.isEmpty());
        QCOMPARE(cancel, QStringLiteral("Annuler"));
    }

    void unknownLanguageInstallsNothing()
    {
        QVERIFY(!QtTranslations::install(*QCoreApplication::instance(), QStringLiteral("xx")));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    }
};

KORVANE_TEST(QtTranslationsTest)

#include "qt_translations_test.moc"
