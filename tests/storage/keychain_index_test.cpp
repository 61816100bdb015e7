/*
 * Checks the order in which the keychain store writes a value and the index that names it, and
 * what is left when either write is refused. The public read, write and deleteAll of the base
 * class run as they are, and the calls they make to the raw credential functions land in a
 * recorder in memory. The recorded calls then show the order, and the remaining entries show the
 * outcome. Each test function builds its own store, so nothing carries over between them.
 */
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
    // Tests may fill this directly, which stands for entries from an earlier run and leaves no
    // trace in calls.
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
        // Recorded before the refusal is checked, so a refused write still shows in the expected
        // calls while the entry stays as it was.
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
        // A value missing from the index would escape a later deleteAll, so the value just written
        // is deleted again and the store ends up empty.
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
        // The error must reach the caller in both refused cases, including the one where the value
        // was taken back.
        QCOMPARE(failed, !refused.isEmpty());
        QTEST(store.calls, "calls");
        // QHash returns its keys in no fixed order, so they are sorted before the comparison.
        QStringList kept = store.entries.keys();
        kept.sort(); // korvane.e2ee... before korvane.secure_store...
        QTEST(kept, "keptKeys");
    }

    // Nothing spares the credential store a read: a session or a key left by an earlier
    // start is found whatever the preferences hold (a new profile included).
    void aReadAlwaysReachesTheStore()
    {
        RecordingKeychain store;
        store.entries.insert(secretKey, QStringLiteral("left by an earlier version"));
        QCOMPARE(test::runTask(store.read(secretKey)), QStringLiteral("left by an earlier version"));
        QCOMPARE(store.calls, QStringList { "read " + secretKey });
    }

    void aWipeRemovesWhatTheIndexNames()
    {
        RecordingKeychain store;
        store.entries.insert(secretKey, QStringLiteral("left by an earlier version"));
        // The index is text holding a JSON array of key names, here ["korvane.e2ee.priv.abc"]. The
        // wipe has to remove the index entry as well as the keys it lists.
        store.entries.insert(indexKey, QStringLiteral("[\"%1\"]").arg(secretKey));
        QVERIFY(test::runTask(store.deleteAll()));
        QVERIFY(store.entries.isEmpty());
    }
};

KORVANE_TEST(KeychainIndexTest)

#include "keychain_index_test.moc"
