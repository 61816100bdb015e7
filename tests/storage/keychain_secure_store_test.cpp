/*
 * Exercises the keychain store, and the token storage on top of it, against a live credential
 * store. Because entries there outlive the process, each test works under its own random service
 * name and ends by deleting what it wrote. Second objects built with the same service name play
 * the part of a new run, which can rely only on what was persisted.
 */
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/secure_store_keychain.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUuid>

using namespace korvane;

// Runs against the real credential store when scripts/with-session provides one
// (a private session bus with an unlocked keyring); skipped otherwise.
class KeychainSecureStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function, and a skip raised here skips that function.
    void init()
    {
        if (qEnvironmentVariable("KORVANE_SECRET_SERVICE") != QLatin1String("1"))
            QSKIP("no Secret Service session (run through scripts/with-session)");
    }

    void storesReadsAndDeletesOnlyItsOwnKeys()
    {
        // The random part keeps entries left by an interrupted run, or written by a parallel one,
        // from being seen here.
        const QString service = QStringLiteral("korvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        KeychainSecureStore store(service);
        KeychainSecureStore neighbour(service + QStringLiteral("-other"));

        QCOMPARE(test::runTask(store.read(QStringLiteral("korvane.auth.access_token"))), std::nullopt);
        test::runTask(store.write(QStringLiteral("korvane.auth.access_token"), QStringLiteral("at-1")));
        test::runTask(store.write(QStringLiteral("korvane.auth.access_token"), QStringLiteral("at-2")));
        test::runTask(store.write(QStringLiteral("korvane.e2ee.priv.abc"), QStringLiteral("key material")));
        // Same key under another service name: it must neither replace this store's value nor
        // disappear when this store is wiped.
        test::runTask(neighbour.write(QStringLiteral("korvane.auth.access_token"), QStringLiteral("theirs")));
        QCOMPARE(test::runTask(store.read(QStringLiteral("korvane.auth.access_token"))), QStringLiteral("at-2"));

        test::runTask(store.deleteKey(QStringLiteral("korvane.e2ee.priv.abc")));
        QCOMPARE(test::runTask(store.read(QStringLiteral("korvane.e2ee.priv.abc"))), std::nullopt);

        // A fresh object (a new run) finds the index and removes exactly what it holds.
        KeychainSecureStore restarted(service);
        // Only the access token is still stored at this point, as the other key was deleted above;
        // the index entry must go with it.
        QVERIFY(test::runTask(restarted.deleteAll()));
        QCOMPARE(test::runTask(store.read(QStringLiteral("korvane.auth.access_token"))), std::nullopt);
        QCOMPARE(test::runTask(store.read(KeychainSecureStore::indexKey)), std::nullopt);
        QCOMPARE(test::runTask(neighbour.read(QStringLiteral("korvane.auth.access_token"))), QStringLiteral("theirs"));
        QVERIFY(test::runTask(neighbour.deleteAll()));
    }

    void tokenStorageRoundTripsThroughTheRealStore()
    {
        const QString service = QStringLiteral("korvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto store = std::make_shared<KeychainSecureStore>(service);
        const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        {
            // The inner scope ends this storage and its cache, so the values read below must come
            // from the credential store.
            SecureTokenStorage storage(store);
            test::runTask(storage.save(QStringLiteral("at"), expiry, QStringLiteral("rt")));
        }
        SecureTokenStorage restarted(std::make_shared<KeychainSecureStore>(service));
        QCOMPARE(test::runTask(restarted.readRefreshToken()), QStringLiteral("rt"));
        QCOMPARE(test::runTask(restarted.readAccessTokenExpiry()), expiry);
        QVERIFY(test::runTask(store->deleteAll()));
    }
};

KORVANE_TEST(KeychainSecureStoreTest)

#include "keychain_secure_store_test.moc"
