#include "desktop/termination_signals.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace korvane;

class TerminationSignalsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each request to end reaches the main loop as an event; the handler there before
    // comes back once the watcher is gone.
    void eachSignalReachesTheLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void eachSignalReachesTheLoop()
    {
        QFETCH(int, signalNumber);
        struct sigaction before {};
        QCOMPARE(::sigaction(signalNumber, nullptr, &before), 0);
        {
            TerminationSignals signals;
            QVERIFY(signals.isActive());
            // One watcher at a time: a second one stays inactive and leaves the first alone.
            TerminationSignals second;
            QVERIFY(!second.isActive());
            QSignalSpy requested(&signals, &TerminationSignals::requested);
            QCOMPARE(::raise(signalNumber), 0);
            QVERIFY(requested.wait(5000));
            QCOMPARE(requested.first().first().toInt(), signalNumber);
        }
        struct sigaction now {};
        QCOMPARE(::sigaction(signalNumber, nullptr, &now), 0);
        QVERIFY(now.sa_handler == before.sa_handler);
        QCOMPARE(now.sa_flags, before.sa_flags);
    }
};

KORVANE_TEST(TerminationSignalsTest)

#include "termination_signals_test.moc"
