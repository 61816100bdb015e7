/*
 * Starts a separate test executable once per row, hands it the class selection through environment
 * variables, and judges it from outside by its exit code and output. Each probe class prints one
 * line beginning with "ran ", so the program's stdout shows which classes ran and in which order.
 */
#include "support/test_registry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Runs the probe program under the shared test main with the given selection.
class TestRegistryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selection_data()
    {
        QTest::addColumn<QString>("only"); // empty: not set
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<int>("exitCode");
        const QStringList both { QStringLiteral("ProbeAlpha"), QStringLiteral("ProbeBeta") };
        QTest::newRow("every class") << QString() << false << both << 0;
        QTest::newRow("one class") << "ProbeBeta" << false << QStringList { QStringLiteral("ProbeBeta") } << 0;
        QTest::newRow("a failing class fails the run") << QString() << true << both << 1;
        QTest::newRow("an unknown name fails") << "ProbeGamma" << false << QStringList() << 1;
        // Names are compared whole: "Probe" equals neither ProbeAlpha nor ProbeBeta, so the run
        // ends with 1 before a class starts.
        QTest::newRow("a prefix is not a name") << "Probe" << false << QStringList() << 1;
    }
    void selection()
    {
        QFETCH(QString, only);
        QFETCH(bool, failing);
        QFETCH(QStringList, ran);
        QFETCH(int, exitCode);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This test may itself run under KORVANE_TEST_ONLY, and an inherited value would change
        // what the probe runs.
        environment.remove(QStringLiteral("KORVANE_TEST_ONLY"));
        environment.remove(QStringLiteral("KORVANE_PROBE_FAIL"));
        if (!only.isEmpty())
            environment.insert(QStringLiteral("KORVANE_TEST_ONLY"), only);
        if (failing)
            environment.insert(QStringLiteral("KORVANE_PROBE_FAIL"), QStringLiteral("1"));
        QProcess probe;
        probe.setProcessEnvironment(environment);

        probe.start(QStringLiteral(KORVANE_TEST_REGISTRY_PROBE), QStringList());

        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), exitCode);
        QStringList seen;
        for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
            // QtTest writes its own report to stdout as well, so other lines are passed over.
            // Cutting 4 characters turns "ran ProbeBeta" into "ProbeBeta".
            if (line.startsWith("ran "))
                seen.append(QString::fromLatin1(line.mid(4)));
        }
        QCOMPARE(seen, ran);
        if (ran.isEmpty())
            QVERIFY(probe.readAllStandardError().contains(only.toLatin1() + " names no test class"));
    }
};

KORVANE_TEST(TestRegistryTest)
#include "test_registry_test.moc"
