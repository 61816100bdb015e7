/*
 * Tests when the side rail and its handle are visible, from two inputs: the user's collapsed
 * choice, kept in an INI file, and the number of open documents. Both tests use a temporary
 * folder, so no real preferences are touched.
 */
#include "features/shell/application/context_rail_controller.h"
#include "platform_adapter/ini_preferences.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace korvane::test {

class ContextRailControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The user's choice is written to the preferences file and read back by the next run.
    void collapsedChoiceSurvivesARestart()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("korvane.ini"));
        {
            // The inner scope destroys the controller and its preferences before the file is
            // opened again, so the next controller can know the choice only from disk.
            std::unique_ptr<IniPreferences> preferences = IniPreferences::open(file);
            ContextRailController first(*preferences);
            QVERIFY(first.railVisible());
            first.toggleUserCollapsed();
            QVERIFY(first.handleVisible());
        }
        std::unique_ptr<IniPreferences> reopened = IniPreferences::open(file);
        ContextRailController next(*reopened);
        QVERIFY(next.userCollapsed());
        QVERIFY(!next.railVisible());
        QVERIFY(next.handleVisible());
        next.toggleUserCollapsed();
        ContextRailController third(*IniPreferences::open(file));
        QVERIFY(third.railVisible());
    }

    // Viewers hide the rail and the handle alike; listeners hear only the edges.
    void openViewersHideRailAndHandle()
    {
        QTemporaryDir folder;
        std::unique_ptr<IniPreferences> preferences = IniPreferences::open(folder.filePath(QStringLiteral("p.ini")));
        ContextRailController rail(*preferences);
        QSignalSpy changed(&rail, &ContextRailController::changed);
        // A pop with nothing open is ignored: it emits nothing and leaves no debt, or it would
        // cancel one of the two pushes below.
        rail.popDocument();
        QCOMPARE(changed.count(), 0);
        rail.pushDocument();
        rail.pushDocument();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!rail.railVisible());
        rail.toggleUserCollapsed();
        QVERIFY(!rail.railVisible());
        QVERIFY(!rail.handleVisible());
        rail.popDocument();
        QVERIFY(!rail.handleVisible());
        rail.popDocument();
        QVERIFY(rail.handleVisible());
        // Three signals: the first push, the toggle made behind the viewers, and the last pop.
        QCOMPARE(changed.count(), 3);
    }
};

KORVANE_TEST(ContextRailControllerTest)
#include "context_rail_controller_test.moc"

} // namespace korvane::test
