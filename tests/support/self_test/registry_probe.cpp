// A test program for the registry's own test: two test classes under the shared test
// main. ProbeAlpha fails when KORVANE_PROBE_FAIL is set.
#include "support/test_registry.h"

#include <QTest>
#include <cstdio>

class ProbeAlpha : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs()
    {
        std::puts("ran ProbeAlpha");
        QVERIFY(!qEnvironmentVariableIsSet("KORVANE_PROBE_FAIL"));
    }
};
KORVANE_TEST(ProbeAlpha)

class ProbeBeta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs() { std::puts("ran ProbeBeta"); }
};
KORVANE_TEST(ProbeBeta)

#include "registry_probe.moc"
