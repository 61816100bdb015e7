/*
 * Checks three French date formatters, above all near midnight and around the two clock changes,
 * where elapsed hours and calendar days disagree. The rows are written in Paris wall-clock time;
 * tableDate() and modifiedPhrase() pass both instants in UTC, so the formatters have to find the
 * local day themselves. The present moment comes from a ManualClock, which keeps the results
 * independent of the real date. All of it rests on the process running in Paris time, which
 * initTestCase() checks first.
 */
#include "core/common/clock.h"
#include "core/utils/french_short_date.h"
#include "core/utils/modified_relative_fr.h"
#include "core/utils/table_date_fr.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;

namespace {

// A wall-clock time in Paris (the test runs with TZ=Europe/Paris).
QDateTime paris(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

} // namespace

class FrenchDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // When this function fails, Qt Test skips the test functions that follow.
    void initTestCase()
    {
        // Guard: without Paris time the rows below would test nothing.
        QCOMPARE(paris(2026, 1, 15, 12, 0).offsetFromUtc(), 3600);
        // The summer offset is checked too, because a zone fixed at UTC+1 would pass the winter
        // check and then miss both clock changes.
        QCOMPARE(paris(2026, 7, 15, 12, 0).offsetFromUtc(), 7200);
    }

    void shortDate_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("march") << paris(2026, 3, 5, 10, 0) << QStringLiteral("5 mars 2026");
        QTest::newRow("july") << paris(2025, 7, 14, 10, 0) << QStringLiteral("14 juil. 2025");
        QTest::newRow("february") << paris(2024, 2, 1, 10, 0) << QStringLiteral("1 févr. 2024");
        QTest::newRow("august") << paris(2025, 8, 9, 10, 0) << QStringLiteral("9 août 2025");
        // 23:30 UTC on 31 December is already 00:30 on 1 January in Paris, so day, month and year
        // all change.
        QTest::newRow("utc instant, local day")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC) << QStringLiteral("1 janv. 2026");
    }

    void shortDate()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(formatShortDateFr(time), expected);
    }

    void tableDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        const QDateTime noon = paris(2026, 3, 4, 12, 0);
        QTest::newRow("30 s ago") << noon << noon.addSecs(-30) << QStringLiteral("À l'instant");
        // A time ahead of the clock gives a negative age, which reads like a fresh one instead of
        // showing a negative count.
        QTest::newRow("in the future") << noon << noon.addSecs(3600) << QStringLiteral("À l'instant");
        QTest::newRow("59 min") << noon << noon.addSecs(-59 * 60) << QStringLiteral("Il y a 59 min");
        // Hours are cut, not rounded: 61 minutes make 1 h.
        QTest::newRow("61 min") << noon << noon.addSecs(-61 * 60) << QStringLiteral("Il y a 1h");
        // Almost 27 hours have passed, yet this is "Hier": the calendar day decides, not a limit
        // of 24 hours.
        QTest::newRow("yesterday") << noon << paris(2026, 3, 3, 9, 5) << QStringLiteral("Hier, 09:05");
        // Only 20 minutes have passed, but midnight lies between, and the change of day wins over
        // the count of minutes.
        QTest::newRow("just after midnight")
            << paris(2026, 3, 4, 0, 10) << paris(2026, 3, 3, 23, 50) << QStringLiteral("Hier, 23:50");
        // 26 hours is less than in the "yesterday" row, but two midnights were crossed, so the
        // full date is shown.
        QTest::newRow("26 h, two days") << paris(2026, 3, 4, 1, 0) << paris(2026, 3, 2, 23, 0)
                                        << QStringLiteral("2 mars 2026");
        // Sunday 29 March 2026 has 23 hours in Paris: yesterday stays yesterday.
        QTest::newRow("after the spring change, 25 h ago")
            << paris(2026, 3, 30, 23, 30) << paris(2026, 3, 29, 22, 30) << QStringLiteral("Hier, 22:30");
        // Taking 24 hours off 00:30 on the 30th lands at 23:30 on the 28th, as the 29th is an hour
        // short. Yesterday has to be found by date.
        QTest::newRow("across the spring change, just after midnight")
            << paris(2026, 3, 30, 0, 30) << paris(2026, 3, 29, 0, 10) << QStringLiteral("Hier, 00:10");
        // The clocks read 2 h 30 apart, but the hour from 2:00 to 3:00 did not exist, so 1 h 30
        // passed and "1h" is right.
        QTest::newRow("same day as the spring change")
            << paris(2026, 3, 29, 4, 0) << paris(2026, 3, 29, 1, 30) << QStringLiteral("Il y a 1h");
        // Sunday 25 October 2026 has 25 hours.
        QTest::newRow("across the autumn change")
            << paris(2026, 10, 26, 0, 30) << paris(2026, 10, 25, 0, 15) << QStringLiteral("Hier, 00:15");
        // Wall clocks differ by 24 h 45 and 25 h 45 really passed; by date it is two days, hence
        // no "Hier".
        QTest::newRow("two days across the autumn change")
            << paris(2026, 10, 26, 0, 30) << paris(2026, 10, 24, 23, 45) << QStringLiteral("24 oct. 2026");
    }

    void tableDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        const ManualClock clock(now.toUTC());
        QCOMPARE(formatTableDateFr(time.toUTC(), clock), expected);
    }

    void modifiedPhrase_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        const QDateTime noon = paris(2026, 3, 4, 12, 0);
        QTest::newRow("59 s") << noon << noon.addSecs(-59) << QStringLiteral("Modifié à l'instant");
        QTest::newRow("future") << noon << noon.addSecs(600) << QStringLiteral("Modifié à l'instant");
        QTest::newRow("59 min") << noon << noon.addSecs(-59 * 60) << QStringLiteral("Modifié il y a 59 min");
        QTest::newRow("61 min, same day") << noon << noon.addSecs(-61 * 60) << QStringLiteral("Modifié il y a 1h");
        QTest::newRow("23:59 read after midnight")
            << paris(2026, 3, 4, 0, 1) << paris(2026, 3, 3, 23, 59) << QStringLiteral("Modifié hier");
        // Five days and 18 hours have passed, but from 26 February to 4 March there are six
        // calendar days, and those are counted.
        QTest::newRow("six days") << noon << paris(2026, 2, 26, 18, 0) << QStringLiteral("Modifié il y a 6j");
        // Seven days is where the phrase changes from a number of days to a date.
        QTest::newRow("a week") << noon << noon.addDays(-7) << QStringLiteral("Modifié le 25 févr. 2026");
        // 47 hours across the spring clock change are still two calendar days.
        QTest::newRow("across the clock change")
            << paris(2026, 3, 30, 11, 0) << paris(2026, 3, 28, 12, 0) << QStringLiteral("Modifié il y a 2j");
        // And 24 hours across the autumn one, from 00:30, are one calendar day.
        QTest::newRow("autumn, one day") << paris(2026, 10, 26, 0, 30) << paris(2026, 10, 25, 1, 30)
                                         << QStringLiteral("Modifié hier");
    }
    void modifiedPhrase()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        const ManualClock clock(now.toUTC());
        QCOMPARE(formatModifiedRelativeFr(time.toUTC(), clock), expected);
    }
};

KORVANE_TEST(FrenchDatesTest)
#include "french_dates_test.moc"
