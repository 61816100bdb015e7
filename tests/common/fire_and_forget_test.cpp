#include "core/common/fire_and_forget.h"
#include "support/gate.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace korvane;

namespace {

QCoro::Task<int> answerAfter(test::Gate* gate, int value)
{
    co_await qCoro(gate, &test::Gate::opened);
    if (value < 0)
        throw std::runtime_error("disque plein");
    co_return value;
}

QCoro::Task<> finishAfter(test::Gate* gate)
{
    co_await qCoro(gate, &test::Gate::opened);
}

} // namespace

class FireAndForgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapedErrorIsReportedWithItsContext()
    {
        test::Gate gate;
        bool delivered = false;
        QObject receiver;
        fireAndForget(answerAfter(&gate, -1), QStringLiteral("synchronisation"), &receiver,
            [&delivered](int) { delivered = true; });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("\\(synchronisation\\) : disque plein")));
        gate.open();
        QVERIFY(!delivered);
    }

    void resultReachesOnlyAReceiverStillThere()
    {
        test::Gate gate;
        std::optional<int> kept;
        QObject receiver;
        fireAndForget(answerAfter(&gate, 7), QStringLiteral("lecture"), &receiver, [&kept](int v) { kept = v; });

        bool reachedGone = false;
        auto gone = std::make_unique<QObject>();
        fireAndForget(
            answerAfter(&gate, 8), QStringLiteral("lecture"), gone.get(), [&reachedGone](int) { reachedGone = true; });
        gone.reset();

        int completions = 0;
        fireAndForget(finishAfter(&gate), QStringLiteral("fin"), &receiver, [&completions] { ++completions; });

        gate.open();
        QCOMPARE(kept, std::optional<int>(7));
        QVERIFY(!reachedGone);
        QCOMPARE(completions, 1);
    }

    void failingContinuationIsReported()
    {
        test::Gate gate;
        QObject receiver;
        fireAndForget(
            finishAfter(&gate), QStringLiteral("affichage"), &receiver, [] { throw std::logic_error("vue absente"); });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("\\(affichage\\) : vue absente")));
        gate.open();
    }
};
KORVANE_TEST(FireAndForgetTest)

#include "fire_and_forget_test.moc"
