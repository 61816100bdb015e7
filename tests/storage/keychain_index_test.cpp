#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/secure_store_error.h"
#include "platform_adapter/secure_store_keychain.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace korvane;

namespace {

// The keychain store's own logic over a credential store in memory that records each
// call and refuses writes of the keys it is told to.
class RecordingKeychain final : public KeychainSecureStore {
public:
    QStringList calls;
    QHash<QString, QString> entries;
    QSet<QString> refusedWrites;

protected:
    QCoro::Task<std::optional<QString>> readRaw(QString key) override
    {
        calls.append(QStringLiteral("read ") + key);
        co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
    }
    QCoro::Task<> writeRaw(QString key, QString value) override
    {
        calls.append(QStringLiteral("write ") + key);
        if (refusedWrites.contains(key))
            throw SecureStoreError(QStringLiteral("write refused for ") + key);
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<> deleteRaw(QString key) override
    {
        calls.append(QStringLiteral("delete ") + key);
        entries.remove(key);
        co_return;
    }
};

const QString secretKey = QStringLiteral("korvane.e2ee.priv.abc");
const QString indexKey = KeychainSecureStore::indexKey;

} // namespace

class KeychainIndexTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theIndexFollowsTheValue_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("keptKeys");
        QTest::newRow("both stored")
            << QString() << QStringList { "write " + secretKey, "read " + indexKey, "write " + indexKey }
            << QStringList { secretKey, indexKey };
        QTest::newRow("value refused: index untouched")
            << secretKey << QStringList { "write " + secretKey } << QStringList();
        QTest::newRow("index refused: value taken back")
            << indexKey
            << QStringList { "write " + secretKey, "read " + indexKey, "write " + indexKey, "delete " + secretKey }
            << QStringList();
    }
    void theIndexFollowsTheValue()
    {
        QFETCH(QString, refused);
        RecordingKeychain store;
        if (!refused.isEmpty())
            store.refusedWrites.insert(refused);
        bool failed = false;
        try {
            test::runTask(store.write(secretKey, QStringLiteral("key material")));
        } catch (const SecureStoreError&) {
            failed = true;
        }
        QCOMPARE(failed, !refused.isEmpty());
        QTEST(store.calls, "calls");
        QStringList kept = store.entries.keys();
        kept.sort(); // korvane.e2ee... before korvane.secure_store...
        QTEST(kept, "keptKeys");
    }

    // The remark in the preferences decides whether a read reaches the credential store:
    // only a profile known to have stored nothing is spared the call.
    void readsReachTheStoreUnlessNothingWasEverStored_data()
    {
        QTest::addColumn<bool>("profileIsNew");
        QTest::addColumn<QString>("remark"); // before the store is opened; empty: none
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("remarkAfter");
        const QStringList asked { "read " + secretKey };
        QTest::newRow("new profile") << true << QString() << QStringList() << "false";
        QTest::newRow("profile from before the remark") << false << QString() << asked << QString();
        QTest::newRow("remarked as holding") << true << "true" << asked << "true";
        QTest::newRow("known empty") << false << "false" << QStringList() << "false";
    }
    void readsReachTheStoreUnlessNothingWasEverStored()
    {
        QFETCH(bool, profileIsNew);
        QFETCH(QString, remark);
        auto preferences = std::make_shared<InMemoryPreferences>();
        if (!remark.isEmpty())
            preferences->setString(KeychainSecureStore::mayHoldEntriesKey, remark);
        RecordingKeychain store;
        store.entries.insert(secretKey, QStringLiteral("left by an earlier version"));
        store.rememberPresenceIn(preferences, profileIsNew);

        const std::optional<QString> value = test::runTask(store.read(secretKey));
        QTEST(store.calls, "calls");
        QCOMPARE(value.has_value(), !store.calls.isEmpty());
        QTEST(preferences->getString(KeychainSecureStore::mayHoldEntriesKey).value_or(QString()), "remarkAfter");
    }

    void aWriteIsRemarkedBeforeItIsStored()
    {
        auto preferences = std::make_shared<InMemoryPreferences>();
        RecordingKeychain store;
        store.rememberPresenceIn(preferences, true);
        test::runTask(store.write(secretKey, QStringLiteral("key material")));
        QCOMPARE(preferences->getBool(KeychainSecureStore::mayHoldEntriesKey), true);

        // The next start, on the same preferences, reads it back.
        RecordingKeychain restarted;
        restarted.entries = store.entries;
        restarted.rememberPresenceIn(preferences, false);
        QCOMPARE(test::runTask(restarted.read(secretKey)), QStringLiteral("key material"));
    }

    void aWriteThatCannotBeRemarkedIsRefused()
    {
        auto preferences = std::make_shared<InMemoryPreferences>();
        RecordingKeychain store;
        store.rememberPresenceIn(preferences, true);
        preferences->setFailWrites(true);
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreError, test::runTask(store.write(secretKey, QStringLiteral("key material"))));
        // Stored unremarked, the secret would be skipped by every later read.
        QVERIFY(store.calls.isEmpty());
    }

    void aWipeReachesTheStoreEvenWhenNothingIsRemarked()
    {
        auto preferences = std::make_shared<InMemoryPreferences>();
        RecordingKeychain store;
        store.entries.insert(secretKey, QStringLiteral("left by an earlier version"));
        store.entries.insert(indexKey, QStringLiteral("[\"%1\"]").arg(secretKey));
        store.rememberPresenceIn(preferences, true);
        QVERIFY(test::runTask(store.deleteAll()));
        QVERIFY(store.entries.isEmpty());
    }
};

KORVANE_TEST(KeychainIndexTest)

#include "keychain_index_test.moc"
