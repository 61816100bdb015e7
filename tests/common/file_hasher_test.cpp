/*
 * Runs FileHasher over real files in a temporary folder and compares its answers with a digest
 * computed separately in memory. Each data row gives one size, chosen around the threshold where
 * hashing changes its way of working, and the same file goes through both the awaited and the
 * immediate call.
 */
#include "core/common/file_hasher.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

// The one file hash of downloads and of the local mirror, against Qt's own SHA-256.
class FileHasherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashesFilesOfEverySize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("small, hashed at once") << qint64(1000);
        QTest::newRow("largest hashed at once") << FileHasher::kOwnThreadFrom - 1;
        // The extra 7 bytes keep the size off a multiple of the threshold, so the end of the file
        // is covered too.
        QTest::newRow("large, several reads on the hasher's thread") << 3 * FileHasher::kOwnThreadFrom + 7;
    }

    void hashesFilesOfEverySize()
    {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QByteArray content(size, Qt::Uninitialized);
        // Multiplying by 131 alone repeats every 256 bytes; the shifted part changes every 512, so
        // byte 0 is 0 but byte 512 is 1, and neighbouring blocks differ.
        for (qint64 i = 0; i < size; ++i)
            content[i] = char((i * 131) ^ (i >> 9));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), size);
        // Closing flushes QFile's buffer; the hasher opens the path by itself and could otherwise
        // miss the last bytes.
        file.close();
        const QString expected
            = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());

        FileHasher hasher;
        const FileDigest digest = test::runTask(hasher.sha256(path));
        QCOMPARE(digest.sha256.value_or(QString()), expected);
        QCOMPARE(FileHasher::sha256Now(path).sha256.value_or(QString()), expected);
        // Reading the optional is sound here because an unset one has already failed the
        // comparison with 64 hex digits above. Upper case checks that letter case does not matter.
        QVERIFY(FileHasher::sameSha256(*digest.sha256, expected.toUpper()));
    }

    void aMissingFileGivesItsReason()
    {
        QTemporaryDir dir;
        FileHasher hasher;
        const FileDigest digest = test::runTask(hasher.sha256(dir.filePath(QStringLiteral("absent"))));
        // Failure comes back inside the digest: no hash, and a text saying why.
        QVERIFY(!digest.sha256);
        QVERIFY(!digest.error.isEmpty());
    }
};

KORVANE_TEST(FileHasherTest)
#include "file_hasher_test.moc"
