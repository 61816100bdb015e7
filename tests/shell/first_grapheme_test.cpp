/*
 * Checks the first user-perceived character of a name and the avatar initials built from the same
 * name, on one table of rows. A row gives the name, its first grapheme as written, and the
 * initials, which are upper-cased and taken from the words.
 */
#include "core/utils/first_grapheme.h"
#include "design_system/controls/app_avatar.h"
#include "support/test_registry.h"

#include <QTest>

namespace korvane::test {

class FirstGraphemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Initials and the drawer's letter come from here: a name that starts outside the
    // basic plane, or with a combining mark, must never give half a character.
    void firstGraphemeIsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("initials");
        QTest::newRow("plain") << "jeanne martin"
                               << "j"
                               << "JM";
        // U+1D4D0 takes two UTF-16 units in a QString, so taking only the first unit would leave a
        // lone surrogate.
        QTest::newRow("surrogate pair") << QStringLiteral("\U0001D4D0lice Bob") << QStringLiteral("\U0001D4D0")
                                        << QStringLiteral("\U0001D4D0B");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 Joie") << QStringLiteral("\U0001F600")
                               << QStringLiteral("\U0001F600J");
        // The letter and U+0301 are two code points but one grapheme; upper-casing must keep the
        // accent on the E.
        QTest::newRow("combining accent")
            << QStringLiteral("e\u0301lodie") << QStringLiteral("e\u0301") << QStringLiteral("E\u0301");
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void firstGraphemeIsWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, initials);
        QCOMPARE(firstGrapheme(name), first);
        QCOMPARE(AppAvatar::initials(name), initials);
    }
};

KORVANE_TEST(FirstGraphemeTest)
#include "first_grapheme_test.moc"

} // namespace korvane::test
