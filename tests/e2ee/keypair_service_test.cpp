/*
 * Checks the creation and deletion of X25519 key pairs against a fake secure store: the text form
 * of both halves, the fingerprint, the name of the stored entry, and what reaches logs and errors.
 * Known private keys are fed in through a fixed key source where exact texts are compared, and
 * random ones are checked by deriving the public half again. The store can be told to refuse
 * writes or deletions, which shows how a failure surfaces and what it leaves behind.
 */
#include "e2ee_fixture.h"
#include "features/e2ee/data/e2ee_key_text.h"
#include "platform_adapter/secure_store_error.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// For a body that fits on one line; longer ones are cut, as textFormCutsLongBodiesIntoLinesOf64()
// shows.
QString keyText(const QString& label, const QString& base64)
{
    return "-----BEGIN " + label + "-----\n" + base64 + "\n-----END " + label + "-----";
}

// Every message logged while it lives, whatever its category or level.
class LogCapture {
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::record))
    {
        current() = this;
    }
    ~LogCapture()
    {
        // Puts the earlier handler back even when a failed check leaves the test early.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // A Qt message handler is a plain function without a context argument, so it finds its capture
    // through this static pointer. It holds one capture, so two must not overlap.
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // The message is kept here and not passed on to the previous handler, so QTest does not
        // see it while a capture lives.
        if (current())
            current()->m_lines.append(message);
    }

    QtMessageHandler m_previous;
    QStringList m_lines;
};

} // namespace

class KeypairServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedVectorsGiveTheirExactTexts_data()
    {
        QTest::addColumn<QString>("privateHex");
        QTest::addColumn<QString>("publicBase64");
        QTest::addColumn<QString>("privateBase64");
        QTest::addColumn<QString>("fingerprint");
        // Public halves: the published ones, 8520f009… and de9edb7d…
        QTest::newRow("alice") << kAlicePrivateHex << "hSDwCYkwp1R0i33ctD73Wg2/Og0mOBr066SpjqqbTmo="
                               << "dwdtCnMYpX08FsFyUbJmRd9ML4frwJkqsXf7pR25LCo="
                               << "300fb7944bfb3cd7aaee52a84f09ece4f9c06e91df2295bb6ca0aaaf837ad20b";
        QTest::newRow("bob") << kBobPrivateHex << "3p7bfXt9wbTTW2HC7OQ1Nz+DQ8hbeGdNrfx+FG+IK08="
                             << "XasIfmJKikt54X+Lg4AO5m87sSkmGLb9HC+LJ/+I4Os="
                             << "f35e5616160a30bf3c6e79fa73c576d40205e8fc3ba4e1c6dcf93e6b98e857b4";
    }
    void publishedVectorsGiveTheirExactTexts()
    {
        QFETCH(QString, privateHex);
        QFETCH(QString, publicBase64);
        QFETCH(QString, privateBase64);
        QFETCH(QString, fingerprint);
        // Kept in a variable declared before the fixture, so the pointer handed to the key source
        // stays valid for as long as the fixture lives.
        const QByteArray hex = privateHex.toLatin1();
        E2eeFixture f;
        QVERIFY(f.start(fixedKeySource(hex.constData())));

        const GeneratedKeypair keypair = runTask(f.keypairs->generate());
        QCOMPARE(keypair.publicKey, keyText("PUBLIC KEY", publicBase64));
        QCOMPARE(keypair.fingerprint, fingerprint);
        QCOMPARE(keypair.algorithm, QStringLiteral("X25519"));
        // The private half is filed under the fingerprint of its public half, and nothing else is
        // stored.
        QCOMPARE(f.store->keys(), QStringList { "korvane.e2ee.priv." + fingerprint });
        QCOMPARE(f.store->value("korvane.e2ee.priv." + fingerprint), keyText("PRIVATE KEY", privateBase64));
    }

    // A fresh pair: one 44-character body line between the markers, a fingerprint that
    // is the SHA-256 of that body, a stored private half that gives back the same public
    // half, and a new pair each time.
    void freshPairsAreWellFormedAndDistinct()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        const GeneratedKeypair first = runTask(f.keypairs->generate());
        const GeneratedKeypair second = runTask(f.keypairs->generate());
        QVERIFY(first.fingerprint != second.fingerprint);

        const QStringList lines = first.publicKey.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("-----BEGIN PUBLIC KEY-----"));
        QCOMPARE(lines.at(2), QStringLiteral("-----END PUBLIC KEY-----"));
        // 32 bytes make 11 groups of three, the last one padded, and so 11 × 4 = 44 Base64
        // characters.
        QCOMPARE(lines.at(1).size(), 44);
        const QByteArray publicRaw = QByteArray::fromBase64(lines.at(1).toLatin1());
        QCOMPARE(publicRaw.size(), 32);
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(first.fingerprint).hasMatch());
        // The hash is taken over the 32 decoded bytes, not over the Base64 characters of the line.
        QCOMPARE(first.fingerprint,
            QString::fromLatin1(QCryptographicHash::hash(publicRaw, QCryptographicHash::Sha256).toHex()));

        // A missing entry becomes an empty string, which splits into one line and fails the count
        // below.
        const QString stored = f.store->value(KeypairService::privateKeyEntry(first.fingerprint)).value_or(QString());
        const QStringList privateLines = stored.split('\n');
        QCOMPARE(privateLines.size(), 3);
        const QByteArray privateRaw = QByteArray::fromBase64(privateLines.at(1).toLatin1());
        // Also guards the copy below, which writes into an array of exactly 32 bytes without
        // checking its bounds.
        QCOMPARE(privateRaw.size(), 32);
        X25519KeyMaterial derived;
        std::array<unsigned char, 32> privateBytes {};
        std::copy(privateRaw.begin(), privateRaw.end(), privateBytes.begin());
        // Deriving the public half again proves that the stored private half belongs to the
        // published one.
        x25519KeyMaterialFromPrivate(privateBytes, derived);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(derived.publicKey.data()), 32), publicRaw);
    }

    // Longer inputs are cut into lines of 64 characters, each ending with a line feed,
    // the closing marker without one.
    void textFormCutsLongBodiesIntoLinesOf64()
    {
        // 64 bytes give 88 Base64 characters, enough for one full line of 64 and a second one of
        // 24.
        std::array<unsigned char, 64> bytes {};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i);
        const QString text = e2eeKeyText(QLatin1String("PUBLIC KEY"), bytes.data(), bytes.size());
        const QString body
            = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), 64).toBase64());
        QCOMPARE(
            text, "-----BEGIN PUBLIC KEY-----\n" + body.left(64) + "\n" + body.mid(64) + "\n-----END PUBLIC KEY-----");
    }

    void deletingRemovesOnlyThatPrivateHalf()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        f.store->setValue("korvane.e2ee.priv.aa", "A");
        f.store->setValue("korvane.e2ee.priv.bb", "B");
        runTask(f.keypairs->deletePrivateKey("aa"));
        // Deleting an entry that does not exist is not an error, so a deletion can be repeated.
        runTask(f.keypairs->deletePrivateKey("never-stored"));
        QCOMPARE(f.store->keys(), QStringList { "korvane.e2ee.priv.bb" });

        f.store->setFailDeletes(true);
        // The warning names the entry but not its value. It has to be announced before the call
        // that logs it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("delete FAILED key=korvane.e2ee.priv.bb"));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, runTask(f.keypairs->deletePrivateKey("bb")));
        // A refused deletion leaves the private half in place, and the caller learns of it through
        // the exception.
        QVERIFY(f.store->value("korvane.e2ee.priv.bb"));
    }

    // Neither a successful creation nor a refused write puts the private half (or its
    // base64 body) into a log line or an error text.
    void privateHalvesNeverReachLogsOrErrors()
    {
        const QString alicePrivate = QStringLiteral("dwdtCnMYpX08FsFyUbJmRd9ML4frwJkqsXf7pR25LCo=");
        E2eeFixture f;
        QVERIFY(f.start(fixedKeySource(kAlicePrivateHex)));
        QStringList texts;
        {
            // Lives in a block of its own, so the normal handler is back before the checks below
            // report anything.
            LogCapture capture;
            runTask(f.keypairs->generate());
            f.store->clearOperations();
            // This is the fingerprint of the fixed key used here, so the pair just created is
            // removed and the store is empty again before the refused write.
            runTask(f.keypairs->deletePrivateKey("300fb7944bfb3cd7aaee52a84f09ece4f9c06e91df2295bb6ca0aaaf837ad20b"));
            f.store->setFailWrites(true);
            try {
                runTask(f.keypairs->generate());
                QFAIL("the refused write was not reported");
            } catch (const SecureStoreError& error) {
                texts.append(error.text());
            }
            // Read inside the block, while the capture still exists.
            texts += capture.lines();
        }
        // Keeps the loop below from passing merely because it had nothing to look at.
        QVERIFY(!texts.isEmpty());
        for (const QString& text : std::as_const(texts)) {
            QVERIFY2(!text.contains(alicePrivate) && !text.contains("PRIVATE KEY"), qPrintable(text));
        }
        // The first pair was deleted and the refused write must not have left an entry behind.
        QVERIFY(f.store->keys().isEmpty());
    }
};

KORVANE_TEST(KeypairServiceTest)

#include "keypair_service_test.moc"
