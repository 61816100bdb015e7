/*
 * Follows the state holder for a user's keys through loading, creating and revoking them, against
 * a fake HTTPS registry and an in-memory secure store. Creation stores the private half before
 * registering the public one, and revocation asks the service before deleting the private half, so
 * a failure in between leaves a known mix of the two sides to check. A test usually loads first,
 * then runs one operation and inspects the state, the store and the request log. Some hold an
 * answer or the store to catch the holder in the middle of its work.
 */
#include "e2ee_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The fingerprint expected for the key pair made from kAlicePrivateHex; it changes if either that
// key or the way fingerprints are computed does.
const QString kAliceFingerprint = QStringLiteral("300c9c9603b92a4b39ed3958bf9240114804db4fd373012c0ca47432d63425ae");

// Every state the holder publishes, in order.
struct StateLog {
    // The connection captures this log by address, so the log must not be moved or copied, and the
    // holder must publish nothing after the log is gone. Create it only when recording should
    // begin.
    explicit StateLog(E2eeKeysCubit& cubit)
    {
        QObject::connect(
            &cubit, &StateHolderBase::stateChanged, &cubit, [this, &cubit] { states.append(cubit.state()); });
    }
    QList<E2eeKeysState> states;
};

// A holder that is loading or in error gives an empty list, so check the size before using at().
QList<UserPublicKey> loadedKeys(const E2eeKeysCubit& cubit)
{
    const auto* loaded = cubit.as<E2eeKeysLoaded>();
    return loaded ? loaded->keys : QList<UserPublicKey> {};
}

} // namespace

class E2eeKeysCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A listing the holder cannot read ends in an error like a refused one; nothing is
    // left loading.
    void loadEndsInTheListOrAnError_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        // An int rather than the enum, so that -1 can stand for a load that is expected to
        // succeed.
        QTest::addColumn<int>("failureKind");
        QTest::newRow("list") << FakeResponse::data(QJsonArray { keyJson("f1", "Bureau") }) << -1;
        QTest::newRow("refused") << FakeResponse::error(503, "indisponible") << int(FailureKind::Server);
        QTest::newRow("malformed key") << FakeResponse::data(QJsonArray { QJsonObject { { "fingerprint", true } } })
                                       << int(FailureKind::Unknown);
        QTest::newRow("not json") << FakeResponse::raw(200, "oops", "text/plain") << int(FailureKind::Unknown);
    }
    void loadEndsInTheListOrAnError()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, failureKind);
        E2eeFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/e2ee/keys", answer);
        auto cubit = f.makeCubit();
        StateLog log(*cubit);
        runTask(cubit->load());
        // Loading and one final state, nothing more; the log was attached before the call, so it
        // sees both.
        QCOMPARE(log.states.size(), 2);
        QVERIFY(std::holds_alternative<E2eeKeysLoading>(log.states.at(0)));
        if (failureKind < 0) {
            QCOMPARE(loadedKeys(*cubit).size(), 1);
            QVERIFY(!cubit->as<E2eeKeysLoaded>()->busy);
        } else {
            QVERIFY(cubit->is<E2eeKeysError>());
            QCOMPARE(int(cubit->as<E2eeKeysError>()->failure.kind()), failureKind);
        }
    }

    // The whole creation: busy, the private half stored, the public half registered
    // under its fingerprint, then the new list.
    void generateRegistersAndReloads()
    {
        E2eeFixture f;
        QVERIFY(f.start(fixedKeySource(kAlicePrivateHex)));
        f.registry.add(keyJson("other-device", "Portable"));
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        // Attached after the first load, so the three states all belong to the creation: the old
        // list marked busy, loading, then the new list.
        StateLog log(*cubit);
        runTask(cubit->generateAndRegister(QStringLiteral("Bureau")));

        QCOMPARE(log.states.size(), 3);
        QVERIFY(std::get<E2eeKeysLoaded>(log.states.at(0)).busy);
        QVERIFY(std::holds_alternative<E2eeKeysLoading>(log.states.at(1)));
        const QList<UserPublicKey> keys = loadedKeys(*cubit);
        QCOMPARE(keys.size(), 2);
        // The key already registered stays at index 0, and the new one follows it.
        QCOMPARE(keys.at(1).fingerprint, kAliceFingerprint);
        QCOMPARE(keys.at(1).label, QStringLiteral("Bureau"));
        QVERIFY(!cubit->as<E2eeKeysLoaded>()->busy);
        QVERIFY(f.store->value(KeypairService::privateKeyEntry(kAliceFingerprint)));
        const QJsonObject sent = f.service.requestsTo("POST", "/api/v1/e2ee/keys").at(0).jsonObject();
        QCOMPARE(sent.value("fingerprint").toString(), kAliceFingerprint);
        // The key source is fixed, so the encoded public key is the same on each run and its start
        // can be compared literally.
        QVERIFY(sent.value("publicKey").toString().startsWith("-----BEGIN PUBLIC KEY-----\nhSDwCYkwp1R0"));
    }

    // A refused registration keeps the stored private half; a refused write registers
    // nothing. Both end in an error, not busy.
    void failedCreationsEndInAnError()
    {
        E2eeFixture f;
        QVERIFY(f.start(fixedKeySource(kAlicePrivateHex)));
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        f.service.on("POST", "/api/v1/e2ee/keys", FakeResponse::error(409, "existe", "KEY_EXISTS"));
        runTask(cubit->generateAndRegister(std::nullopt));
        QCOMPARE(cubit->as<E2eeKeysError>()->failure.kind(), FailureKind::Conflict);
        QVERIFY(f.store->value(KeypairService::privateKeyEntry(kAliceFingerprint)));
        QVERIFY(!cubit->isOperationRunning());

        f.store->setFailWrites(true);
        // The first attempt already sent one POST; clearing the log makes the zero below speak for
        // the second attempt alone.
        f.service.clearLog();
        // Qt Test fails a test whose expected message never comes, so these two lines also check
        // that both warnings are logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("write FAILED"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Echec de l'operation sur les cles"));
        runTask(cubit->generateAndRegister(std::nullopt));
        QCOMPARE(cubit->as<E2eeKeysError>()->failure.kind(), FailureKind::Unknown);
        QCOMPARE(f.requests("POST", "/api/v1/e2ee/keys"), 0);

        // The next load brings the list back.
        runTask(cubit->load());
        QVERIFY(cubit->is<E2eeKeysLoaded>());
    }

    // The private half goes only once the service accepted the revocation.
    void revokeDeletesThePrivateHalfOnlyWhenAccepted_data()
    {
        QTest::addColumn<FakeResponse>("refusal");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("204") << FakeResponse() << true;
        QTest::newRow("403") << FakeResponse::error(403, "interdit") << false;
    }
    void revokeDeletesThePrivateHalfOnlyWhenAccepted()
    {
        QFETCH(FakeResponse, refusal);
        QFETCH(bool, accepted);
        E2eeFixture f;
        QVERIFY(f.start());
        f.registry.add(keyJson("ab12", "Bureau"));
        // The registry accepts revocations unless told otherwise, so the answer of the 204 row is
        // never installed.
        if (!accepted)
            f.registry.refuseRevocations(refusal);
        const QString entry = KeypairService::privateKeyEntry("ab12");
        f.store->setValue(entry, "secret");
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        runTask(cubit->revoke("ab12"));

        QCOMPARE(f.store->value(entry).has_value(), !accepted);
        if (accepted) {
            // A revoked key stays in the list and carries its revocation mark instead of
            // disappearing.
            QVERIFY(loadedKeys(*cubit).at(0).isRevoked());
            QVERIFY(!cubit->as<E2eeKeysLoaded>()->busy);
        } else {
            QCOMPARE(cubit->as<E2eeKeysError>()->failure.kind(), FailureKind::Forbidden);
        }
    }

    // The service revoked the key but the store kept its private half: the page hears of
    // it rather than staying busy or showing success.
    void storeFailureAfterAcceptedRevocationReachesThePage()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        f.registry.add(keyJson("ab12"));
        f.store->setValue(KeypairService::privateKeyEntry("ab12"), "secret");
        f.store->setFailDeletes(true);
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("delete FAILED"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Echec de l'operation sur les cles"));
        runTask(cubit->revoke("ab12"));
        QCOMPARE(cubit->as<E2eeKeysError>()->failure.kind(), FailureKind::Unknown);
        // The revocation stands on the service although the local delete failed; nothing rolls it
        // back.
        QVERIFY(f.registry.key("ab12")->contains("revokedAt"));
        QVERIFY(!cubit->isOperationRunning());
    }

    // A second creation asked for while one runs is ignored: one key, one request.
    void oneOperationAtATime()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        // Holding the store keeps the first creation from finishing, which leaves room for the two
        // calls that must be ignored.
        f.store->hold();
        QCoro::Task<> first = cubit->generateAndRegister(std::nullopt);
        QVERIFY(cubit->isOperationRunning());
        // This can finish while the store is held only because it is turned away before reaching
        // the store.
        runTask(cubit->generateAndRegister(std::nullopt));
        runTask(cubit->revoke("anything"));
        // Must come before waiting for the first creation, which cannot end while the store is
        // held.
        f.store->release();
        runTask(std::move(first));
        QCOMPARE(f.requests("POST", "/api/v1/e2ee/keys"), 1);
        QCOMPARE(f.requests("DELETE", "/api/v1/e2ee/keys/*"), 0);
        QCOMPARE(f.store->keys().size(), 1);
        QCOMPARE(loadedKeys(*cubit).size(), 1);
    }

    // Leaving the page during a revocation: the service's answer still removes the
    // private half, and nothing is published after the holder went.
    void revocationOutlivesTheHolder()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        f.registry.add(keyJson("ab12"));
        f.store->setValue(KeypairService::privateKeyEntry("ab12"), "secret");
        f.service.on("DELETE", FakeE2eeKeys::keyPath, FakeResponse::noContent().withDelay(50));
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        // The test keeps the task, so it can wait for the end of the operation after the holder
        // that began it is destroyed.
        QCoro::Task<> revocation = cubit->revoke("ab12");
        cubit.reset();
        runTask(std::move(revocation));
        QVERIFY(!f.store->value(KeypairService::privateKeyEntry("ab12")));
        // Only the first load asked for the list: with the holder gone, the revocation is not
        // followed by a reload.
        QCOMPARE(f.requests("GET", "/api/v1/e2ee/keys"), 1);
    }

    // An answer that comes after the holder moved on publishes nothing: an older load
    // overtaken by a newer one, or a revocation whose page left. The revocation still
    // finishes on the closed holder: the private half goes and no operation stays running.
    void lateAnswersPublishNothing_data()
    {
        QTest::addColumn<bool>("revocation");
        QTest::newRow("load overtaken by a newer load") << false;
        QTest::newRow("revocation on a closed holder") << true;
    }
    void lateAnswersPublishNothing()
    {
        QFETCH(bool, revocation);
        E2eeFixture f;
        QVERIFY(f.start());
        f.registry.add(keyJson("ab12", "Bureau"));
        const QString entry = KeypairService::privateKeyEntry("ab12");
        f.store->setValue(entry, "secret");
        auto cubit = f.makeCubit();
        runTask(cubit->load());
        if (revocation)
            f.service.on("DELETE", FakeE2eeKeys::keyPath, FakeResponse::json(200, QJsonObject {}).holdAfter(0));
        else
            f.service.on("GET", "/api/v1/e2ee/keys", FakeResponse::data(QJsonArray { keyJson("stale") }).holdAfter(0));
        QCoro::Task<> late = revocation ? cubit->revoke("ab12") : cubit->load();
        // The older request must already be held before the route is given a new answer, or it
        // could receive the fresh list itself and prove nothing.
        QVERIFY(waitUntil([&f] { return f.service.heldCount() == 1; }));
        if (revocation) {
            cubit->close();
        } else {
            f.service.on("GET", "/api/v1/e2ee/keys", FakeResponse::data(QJsonArray { keyJson("fresh") }));
            runTask(cubit->load());
            QCOMPARE(loadedKeys(*cubit).at(0).fingerprint, QStringLiteral("fresh"));
        }
        // Taken after the newer load or the close, so any later difference can come only from the
        // released answer.
        const E2eeKeysState before = cubit->state();
        StateLog log(*cubit);

        f.service.releaseHeld();
        runTask(std::move(late));

        QVERIFY(log.states.isEmpty());
        QVERIFY(cubit->state() == before);
        QVERIFY(!cubit->isOperationRunning());
        if (revocation) {
            QVERIFY(!f.store->value(entry));
            QCOMPARE(f.requests("GET", "/api/v1/e2ee/keys"), 1);
        }
    }
};

KORVANE_TEST(E2eeKeysCubitTest)

#include "e2ee_keys_cubit_test.moc"
