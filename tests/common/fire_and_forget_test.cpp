/*
 * Exercises fireAndForget, which takes a task nobody awaits, a context text, a receiver object and
 * a continuation. The helper coroutines stay suspended on a gate, so each test can first destroy a
 * receiver or announce an expected log message, and only then let the tasks end. Results are
 * observed through local flags that the tasks and continuations write, so a test waits for its
 * tasks before leaving its scope.
 */
#include "core/common/fire_and_forget.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace korvane;

namespace {

// Answers `value` once the gate opens (throws for a negative one); `finished` turns true
// as the task ends, just before whatever awaits it goes on.
QCoro::Task<int> answerAfter(test::Gate* gate, int value, bool* finished)
{
    // A QCoro task starts as soon as it is called, so it is already waiting here when the test
    // opens the gate; a signal emitted earlier would be missed.
    co_await qCoro(gate, &test::Gate::opened);
    *finished = true;
    // The flag is set before this check, so waiting on it also ends for a task that throws.
    if (value < 0)
        throw std::runtime_error("disque plein");
    co_return value;
}

QCoro::Task<> finishAfter(test::Gate* gate, bool* finished)
{
    co_await qCoro(gate, &test::Gate::opened);
    *finished = true;
}

} // namespace

class FireAndForgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapedErrorIsReportedWithItsContext()
    {
        test::Gate gate;
        bool finished = false;
        bool delivered = false;
        QObject receiver;
        fireAndForget(answerAfter(&gate, -1, &finished), QStringLiteral("synchronisation"), &receiver,
            [&delivered](int) { delivered = true; });
        // Must be registered before the gate opens. QTest fails the test if the message never
        // comes, so this is the actual check that the error was reported.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("\\(synchronisation\\) : disque plein")));
        gate.open();
        QVERIFY(test::waitUntil([&] { return finished; }));
        QVERIFY(!delivered);
    }

    void resultReachesOnlyAReceiverStillThere()
    {
        test::Gate gate;
        bool finishedKept = false;
        std::optional<int> kept;
        QObject receiver;
        fireAndForget(
            answerAfter(&gate, 7, &finishedKept), QStringLiteral("lecture"), &receiver, [&kept](int v) { kept = v; });

        bool finishedGone = false;
        bool reachedGone = false;
        auto gone = std::make_unique<QObject>();
        fireAndForget(answerAfter(&gate, 8, &finishedGone), QStringLiteral("lecture"), gone.get(),
            [&reachedGone](int) { reachedGone = true; });
        // The receiver dies while its task is still suspended: the task must run to its end, yet
        // its continuation must not be called.
        gone.reset();

        bool finishedVoid = false;
        int completions = 0;
        // A task without a result takes a continuation without arguments; counting its calls shows
        // that it runs exactly once.
        fireAndForget(
            finishAfter(&gate, &finishedVoid), QStringLiteral("fin"), &receiver, [&completions] { ++completions; });

        // One signal resumes all three tasks.
        gate.open();
        QVERIFY(test::waitUntil([&] { return finishedKept && finishedGone && finishedVoid; }));
        QCOMPARE(kept, std::optional<int>(7));
        QVERIFY(!reachedGone);
        QCOMPARE(completions, 1);
    }

    void failingContinuationIsReported()
    {
        test::Gate gate;
        bool finished = false;
        QObject receiver;
        // Here the task succeeds and the continuation throws; the error is expected in the same
        // form, context in brackets and then the exception's text.
        fireAndForget(finishAfter(&gate, &finished), QStringLiteral("affichage"), &receiver,
            [] { throw std::logic_error("vue absente"); });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("\\(affichage\\) : vue absente")));
        gate.open();
        QVERIFY(test::waitUntil([&] { return finished; }));
    }
};
KORVANE_TEST(FireAndForgetTest)

#include "fire_and_forget_test.moc"
