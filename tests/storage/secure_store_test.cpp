/*
 * Checks how the secure store queues its calls, limits their duration and reports their errors.
 * The in-memory store can hold calls unanswered, refuse them, and list the operations that really
 * started, which makes the queue visible. Small coroutines start several calls side by side and
 * append to a shared list as they finish. Expected warnings are registered before the call that
 * logs them, since Qt Test fails a test whose expected message never arrives.
 */
#include "platform_adapter/in_memory_secure_store.h"
#include "platform_adapter/secure_store_error.h"
#include "platform_adapter/secure_store_gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace korvane;

namespace {

// The key is taken by value because the coroutine can still be suspended after the caller's
// arguments are gone. The store and the list are plain pointers and must outlive the task.
QCoro::Task<> writeThenRecord(InMemorySecureStore* store, QString key, QStringList* finished)
{
    try {
        const QString value = QStringLiteral("v");
        co_await store->write(key, value);
        finished->append(QStringLiteral("wrote ") + key);
    } catch (const SecureStoreError&) {
        finished->append(QStringLiteral("failed ") + key);
    }
}

QCoro::Task<> readThenRecord(InMemorySecureStore* store, QString key, QStringList* finished)
{
    std::optional<QString> value = co_await store->read(key);
    // A missing value is recorded as "none", so it shows up in the comparison instead of being
    // dropped.
    finished->append(QStringLiteral("read ") + key + QLatin1Char('=') + value.value_or(QStringLiteral("none")));
}

// The unreachable co_return makes this a coroutine: the exception is kept in the task and rethrown
// where it is awaited, rather than leaving the call itself.
QCoro::Task<int> failingAction()
{
    throw std::runtime_error("refused");
    co_return 0;
}

QCoro::Task<int> answer()
{
    co_return 7;
}

} // namespace

class SecureStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operationsRunOneAtATimeInOrder()
    {
        InMemorySecureStore store;
        QStringList finished;
        // Holding the store keeps the first write unanswered while two more calls line up behind
        // it.
        store.hold();
        auto first = writeThenRecord(&store, QStringLiteral("a"), &finished);
        auto second = readThenRecord(&store, QStringLiteral("a"), &finished);
        auto third = writeThenRecord(&store, QStringLiteral("b"), &finished);
        // Only the first one has started; the others wait behind it.
        QCOMPARE(store.operations(), QStringList { QStringLiteral("write a") });
        store.release();
        QVERIFY(test::waitUntil([&] { return finished.size() == 3; }));
        QCOMPARE(store.operations(),
                 (QStringList { QStringLiteral("write a"), QStringLiteral("read a"), QStringLiteral("write b") }));
        // The read gives "v" because it started only after the write of the same key had finished.
        QCOMPARE(finished, (QStringList { QStringLiteral("wrote a"), QStringLiteral("read a=v"), QStringLiteral("wrote b") }));
    }

    void aFailingOperationLetsTheNextOneRun()
    {
        InMemorySecureStore store;
        store.setValue(QStringLiteral("k"), QStringLiteral("kept"));
        // The write fails and leaves "kept" in place, so the queued read proves both that the
        // queue moved on and that the old value survived.
        store.setFailWrites(true);
        QStringList finished;
        store.hold();
        auto failing = writeThenRecord(&store, QStringLiteral("k"), &finished);
        auto reading = readThenRecord(&store, QStringLiteral("k"), &finished);
        store.release();
        QVERIFY(test::waitUntil([&] { return finished.size() == 2; }));
        QCOMPARE(finished, (QStringList { QStringLiteral("failed k"), QStringLiteral("read k=kept") }));

        // The gate hands an action's own error or value back to its caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::runTask(synchronizedSecureStore<int>([] { return failingAction(); })));
        QCOMPARE(test::runTask(synchronizedSecureStore<int>([] { return answer(); })), 7);
    }

    void aStoreThatDoesNotAnswerFailsWithinItsTimeLimit()
    {
        InMemorySecureStore store;
        store.setValue(QStringLiteral("k"), QStringLiteral("old"));
        // A short limit lets the held write time out after 20 ms, and the same figure appears in
        // the expected message.
        store.setCallTimeLimit(std::chrono::milliseconds(20));
        store.hold(); // the secrets service never answers
        QTest::ignoreMessage(QtWarningMsg,
                             ">>>>> [SECSTORE] write FAILED key=k error=write k: no answer from the credential store "
                             "within 20 ms");
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailableError,
                                 test::runTask(store.write(QStringLiteral("k"), QStringLiteral("new"))));

        // While that call still hangs, the next ones fail at once, without queueing behind it.
        store.clearOperations();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] read FAILED key=k error=read k: "
                                                               "an earlier call .* unanswered$")));
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailableError, test::runTask(store.read(QStringLiteral("k"))));
        // An empty list shows that the refused read never reached the store, so it was not merely
        // queued behind the hanging write.
        QVERIFY(store.operations().isEmpty());

        // Once the hanging call ends, the store serves again.
        store.release();
        QVERIFY(test::waitUntil([&] { return store.pendingCount() == 0; }));
        // The value is "new", not "old": the write that timed out for its caller was still carried
        // out once released. A timeout therefore does not prove that nothing was written.
        QCOMPARE(test::runTask(store.read(QStringLiteral("k"))), QStringLiteral("new"));
    }

    // Each operation reports a failure in its own way: a read logs and returns nothing, write and
    // deleteKeyOrThrow log and throw, deleteKey only logs, and deleteAll logs and returns false.
    void errorsAreLoggedWithTheKeyOnly()
    {
        InMemorySecureStore store;
        store.setValue(QStringLiteral("k"), QStringLiteral("secret-value"));
        store.setFailReads(true);
        store.setFailWrites(true);
        store.setFailDeletes(true);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] read FAILED key=k error=.* -> returning null$")));
        QCOMPARE(test::runTask(store.read(QStringLiteral("k"))), std::nullopt);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] write FAILED key=k error=")));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(store.write(QStringLiteral("k"), QStringLiteral("new-secret"))));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] delete FAILED key=k error=")));
        test::runTask(store.deleteKey(QStringLiteral("k")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] delete FAILED key=k error=")));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(store.deleteKeyOrThrow(QStringLiteral("k"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] deleteAll FAILED error=")));
        QVERIFY(!test::runTask(store.deleteAll()));
        // Neither the refused write nor the three refused deletions changed the stored value.
        QCOMPARE(store.value(QStringLiteral("k")), QStringLiteral("secret-value"));
    }
};

KORVANE_TEST(SecureStoreTest)

#include "secure_store_test.moc"
