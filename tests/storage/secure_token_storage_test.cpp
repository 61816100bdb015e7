/*
 * Checks how the token storage combines a persistent store with its own cache, and how the expiry
 * of a new token is worked out. Saved values go to the store and are read back, while later reads
 * are answered from the cache when it can. Tests build a second storage over the same store when
 * they need an empty cache, and look at the store's operation list to tell where an answer came
 * from. The cleared state sits above both: it hides what is stored until a new session is saved.
 */
#include "core/common/iso_date.h"
#include "core/storage/secure_token_storage.h"
#include "core/storage/token_expiry.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace korvane;

namespace {

using Storage = SecureTokenStorage;

// A fixed instant in whole UTC seconds, so the comparison does not depend on how the stored text
// treats fractions of a second.
const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Builds the three dot-separated parts of a JWT, with header and payload in unpadded URL-safe
// base64 as the format requires. The last part is the plain text "sig", not a real signature, so
// the result suits only code that reads the claims without verifying them.
QString jwtWithPayload(const QByteArray& payloadJson)
{
    const auto encode = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return encode(R"({"alg":"HS256"})") + QLatin1Char('.') + encode(payloadJson) + QStringLiteral(".sig");
}

} // namespace

class SecureTokenStorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveWritesEachValueWithReadBackInOrder()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        Storage storage(store);
        test::runTask(storage.save(QStringLiteral("at"), expiry, QStringLiteral("rt")));
        // Each value is read back right after its write, before the next one is written. The
        // refresh token comes first, so a save interrupted after that pair already has it in the
        // store.
        QCOMPARE(store->operations(),
                 (QStringList { "write " + Storage::refreshTokenKey, "read " + Storage::refreshTokenKey,
                                "write " + Storage::accessTokenKey, "read " + Storage::accessTokenKey,
                                "write " + Storage::accessTokenExpiryKey, "read " + Storage::accessTokenExpiryKey }));
        QCOMPARE(store->value(Storage::accessTokenExpiryKey), toIsoUtc(expiry));

        // A new run reads what was persisted.
        Storage restarted(store);
        QCOMPARE(test::runTask(restarted.readAccessToken()), QStringLiteral("at"));
        QCOMPARE(test::runTask(restarted.readRefreshToken()), QStringLiteral("rt"));
        QCOMPARE(test::runTask(restarted.readAccessTokenExpiry()), expiry);
        // Then from the cache, without touching the store.
        store->clearOperations();
        QCOMPARE(test::runTask(restarted.readAccessToken()), QStringLiteral("at"));
        QCOMPARE(test::runTask(restarted.readAccessToken()), QStringLiteral("at"));
        QCOMPARE(test::runTask(restarted.readAccessTokenExpiry()), expiry);
        QCOMPARE(test::runTask(restarted.readAccessTokenExpiry()), expiry);
        // The earlier reads by this same object filled its cache; an empty list shows that none of
        // the four repeated reads went back to the store.
        QVERIFY(store->operations().isEmpty());
    }

    void clearedStorageReadsNothingUntilSave()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        Storage storage(store);
        test::runTask(storage.save(QStringLiteral("at"), expiry, QStringLiteral("rt")));
        test::runTask(storage.saveAppToken(QStringLiteral("id1"), QStringLiteral("app1")));
        store->setFailDeletes(true); // deleting fails: the flag still hides what is left
        // One registration covers one message, and clear() tries six deletions, so the line is
        // needed six times.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete FAILED")));
        test::runTask(storage.clear());
        // The saves above have already added operations, so only the last six are compared. They
        // also show that a failed deletion does not stop the ones after it.
        QCOMPARE(store->operations().mid(store->operations().size() - 6),
                 (QStringList { "delete " + Storage::accessTokenKey, "delete " + Storage::refreshTokenKey,
                                "delete " + Storage::idTokenKey, "delete " + Storage::accessTokenExpiryKey,
                                "delete " + Storage::appTokenKey, "delete " + Storage::appTokenIdKey }));
        store->clearOperations();
        QCOMPARE(test::runTask(storage.readAccessToken()), std::nullopt);
        QCOMPARE(test::runTask(storage.readRefreshToken()), std::nullopt);
        QCOMPARE(test::runTask(storage.readAccessTokenExpiry()), std::nullopt);
        QCOMPARE(test::runTask(storage.readAppToken()), std::nullopt);
        // The deletions failed, so the values are still in the store. The reads return nothing
        // without asking it, which means the cleared flag answers before the store is reached.
        QVERIFY(store->operations().isEmpty());

        store->setFailDeletes(false);
        // Saving an app token makes the app token and its id readable again but does not end the
        // cleared state, so the old refresh token left by the failed deletion stays hidden.
        test::runTask(storage.saveAppToken(QStringLiteral("id2"), QStringLiteral("app2")));
        QCOMPARE(test::runTask(storage.readAppToken()), QStringLiteral("app2"));
        QCOMPARE(test::runTask(storage.readAppTokenId()), QStringLiteral("id2"));
        QCOMPARE(test::runTask(storage.readRefreshToken()), std::nullopt); // still cleared
        QVERIFY(storage.isCleared());

        // A full save does lift the flag, and the new refresh token is returned rather than the
        // one left behind.
        test::runTask(storage.save(QStringLiteral("at2"), expiry, QStringLiteral("rt2")));
        QVERIFY(!storage.isCleared());
        QCOMPARE(test::runTask(storage.readRefreshToken()), QStringLiteral("rt2"));
    }

    void aStoreThatReadsBackSomethingElseIsTriedTwice()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        // Reading this key gives "other" whatever was written, so the comparison after the write
        // of "rt" cannot succeed.
        store->setReadOverride(Storage::refreshTokenKey, QStringLiteral("other"));
        Storage storage(store);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] refresh token NON PERSISTE")));
        test::runTask(storage.save(QStringLiteral("at"), expiry, QStringLiteral("rt")));
        // The refresh token is written twice before the storage gives up with a warning, while the
        // access token reads back correctly and needs one write.
        QCOMPARE(store->count("write " + Storage::refreshTokenKey), 2);
        QCOMPARE(store->count("write " + Storage::accessTokenKey), 1);
        QCOMPARE(test::runTask(storage.readRefreshToken()), QStringLiteral("rt")); // the cache holds the newest

        // A write that throws is logged per attempt; the session goes on from the cache.
        auto refusing = std::make_shared<InMemorySecureStore>();
        refusing->setFailWrites(true);
        Storage appStorage(refusing);
        // Each of the two attempts logs twice: first the store's own failure, then the storage's
        // message with the attempt number. The text " error=" right after the key keeps the first
        // pattern from matching app_token_id.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("write FAILED key=korvane.auth.app_token error=")));
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral(">>>>> [SECSTORE] echec ecriture key=korvane.auth.app_token "
                                                           "tentative=%1 : write refused for korvane.auth.app_token")
                                                .arg(attempt)));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^>>>>> \\[SECSTORE\\] app token NON PERSISTE")));
        // The id is saved even though the token was not persisted, and its two attempts with two
        // messages each account for these four lines.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("app_token_id")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("app_token_id")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("app_token_id")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("app_token_id")));
        test::runTask(appStorage.saveAppToken(QStringLiteral("id"), QStringLiteral("app")));
        // The store accepted nothing, so this answer can come only from the cache and would be
        // lost with this object.
        QCOMPARE(test::runTask(appStorage.readAppToken()), QStringLiteral("app"));
    }

    void expiryWithoutValueIsRemovedAndBadTextReadsAsNone()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        Storage storage(store);
        test::runTask(storage.save(QStringLiteral("at"), expiry, QStringLiteral("rt")));
        // Saving without an expiry must delete the stored one; otherwise the expiry of "at" would
        // be taken for that of "at2" in a new run.
        test::runTask(storage.saveAccessToken(QStringLiteral("at2"), std::nullopt));
        QCOMPARE(store->value(Storage::accessTokenExpiryKey), std::nullopt);
        // A new storage is built for this read because the cache of the first one would answer
        // without looking at the store.
        QCOMPARE(test::runTask(Storage(store).readAccessTokenExpiry()), std::nullopt);

        store->setValue(Storage::accessTokenExpiryKey, QStringLiteral("next tuesday"));
        // Text that is not a date counts as no expiry instead of raising an error.
        QCOMPARE(test::runTask(Storage(store).readAccessTokenExpiry()), std::nullopt);
    }

    // The bearer-token step reads the token and its expiry before every request: neither
    // may wait behind a write the store is slow to finish.
    void readsDoNotWaitBehindAPendingWrite()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        Storage storage(store);
        store->hold();
        // The task begins to run at the call and stops at the held write, so exactly one operation
        // is pending when the reads start.
        QCoro::Task<> saving = storage.saveAccessToken(QStringLiteral("at"), std::nullopt);
        QCOMPARE(store->pendingCount(), 1);

        QCoro::Task<std::optional<QString>> token = storage.readAccessToken();
        QCoro::Task<std::optional<QDateTime>> tokenExpiry = storage.readAccessTokenExpiry();
        // Readiness and the operation list are captured while the write is held but checked only
        // after the release. A failed check returns from the test at once, and doing so earlier
        // would leave the save suspended.
        const bool tokenAtOnce = token.isReady();
        const bool expiryAtOnce = tokenExpiry.isReady();
        const QStringList operations = store->operations();
        store->release();
        test::runTask(std::move(saving));

        QVERIFY(tokenAtOnce);
        QVERIFY(expiryAtOnce);
        // The single write shows that the two reads neither reached the store nor waited for a
        // turn there.
        QCOMPARE(operations, QStringList { "write " + Storage::accessTokenKey });
        QCOMPARE(test::runTask(std::move(token)), QStringLiteral("at"));
        // The absent expiry is known from the save itself, before the pending write had finished.
        QCOMPARE(test::runTask(std::move(tokenExpiry)), std::nullopt);
        QCOMPARE(store->value(Storage::accessTokenKey), QStringLiteral("at"));
    }

    void aReadErrorIsNotRememberedAsNoToken()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        // Set directly in the store, so the storage has nothing cached and must ask for it.
        store->setValue(Storage::accessTokenKey, QStringLiteral("at"));
        store->setFailReads(true);
        Storage storage(store);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("read FAILED")));
        QCOMPARE(test::runTask(storage.readAccessToken()), std::nullopt);
        store->setFailReads(false);
        // The failed read looked like a missing token to its caller, but it was not cached as one:
        // the second read asks the store again and finds "at".
        QCOMPARE(test::runTask(storage.readAccessToken()), QStringLiteral("at"));
    }

    void expiryOfANewTokenComesFromExpiresInElseTheExpClaim()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QString token = jwtWithPayload(R"({"sub":"u1","exp":1700000900})");
        // The lifetime in seconds wins over the claim: 1'700'000'000 plus 300 gives 1'700'000'300,
        // although the token's exp says 1'700'000'900.
        QCOMPARE(accessTokenExpiry(token, 300, now), now.addSecs(300));
        QCOMPARE(accessTokenExpiry(token, std::nullopt, now), QDateTime::fromSecsSinceEpoch(1'700'000'900, Qt::UTC));
        // A lifetime of 0 is treated like a missing one, so the exp claim decides and the token
        // does not count as expired at once.
        QCOMPARE(accessTokenExpiry(token, 0, now), QDateTime::fromSecsSinceEpoch(1'700'000'900, Qt::UTC));
        QCOMPARE(accessTokenExpiry(jwtWithPayload(R"({"sub":"u1"})"), std::nullopt, now), std::nullopt);
        // Text that is not a JWT has no claims to read and gives no expiry, just like a JWT
        // without exp.
        QCOMPARE(accessTokenExpiry(QStringLiteral("opaque-token"), std::nullopt, now), std::nullopt);
    }
};

KORVANE_TEST(SecureTokenStorageTest)

#include "secure_token_storage_test.moc"
