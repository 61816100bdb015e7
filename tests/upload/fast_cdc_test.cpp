/*
 * Checks that cutting data into blocks gives the offsets, lengths and SHA-256 values of a JSON
 * reference table, however the input is divided into reads. For each case fromRecipe rebuilds the
 * input bytes, scanInPieces feeds them to a BlockScanner, and the blocks are compared one by one
 * with the table. The last test takes the path through prepareFileBlocks and a file on disk, with
 * the scanner's result as its expectation.
 */
#include "features/upload/data/block_preparation.h"
#include "features/upload/data/block_scanner.h"
#include "features/upload/domain/fast_cdc.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <atomic>
#include <cstring>

using namespace korvane;

namespace {

// The byte recipes of data/cdc_reference.py, rebuilt the same way.
QByteArray splitMix64Bytes(quint64 seed, qint64 length)
{
    // Can stay uninitialised because the loop overwrites all of the length bytes.
    QByteArray out(length, Qt::Uninitialized);
    quint64 state = seed;
    // Each round makes eight bytes, and the last copy is cut to what is left: a length of 20 takes
    // rounds at 0, 8 and 16, which copy 8, 8 and 4 bytes.
    for (qint64 i = 0; i < length; i += 8) {
        // The sums and products are meant to wrap modulo 2^64, which unsigned arithmetic
        // guarantees; a signed type would make the overflow undefined.
        state += 0x9E3779B97F4A7C15ULL;
        quint64 z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        unsigned char word[8];
        // Shifting puts the low byte first on any machine, whereas copying z directly would follow
        // the byte order of the processor.
        for (int b = 0; b < 8; ++b)
            word[b] = static_cast<unsigned char>(z >> (8 * b));
        std::memcpy(out.data() + i, word, size_t(std::min<qint64>(8, length - i)));
    }
    return out;
}

// Joins the segments in their listed order. The kind "random" expands a seed; any other kind
// repeats one byte length times.
QByteArray fromRecipe(const QJsonArray& recipe)
{
    QByteArray data;
    for (const QJsonValue& value : recipe) {
        const QJsonObject segment = value.toObject();
        const qint64 length = segment.value(QStringLiteral("length")).toInteger();
        if (segment.value(QStringLiteral("kind")).toString() == QStringLiteral("random"))
            data += splitMix64Bytes(quint64(segment.value(QStringLiteral("seed")).toInteger()), length);
        else
            data += QByteArray(length, char(segment.value(QStringLiteral("byte")).toInt()));
    }
    return data;
}

// Follows the scanner's protocol: write at room(), report the number of bytes with commit(), and
// call finish() before takeBlocks(). A piece must fit in the space behind room(), because memcpy
// checks nothing.
std::vector<PreparedBlock> scanInPieces(const QByteArray& data, qint64 pieceSize)
{
    BlockScanner scanner;
    for (qint64 at = 0; at < data.size(); at += pieceSize) {
        const qint64 n = std::min(pieceSize, data.size() - at);
        std::memcpy(scanner.room(), data.constData() + at, size_t(n));
        scanner.commit(size_t(n));
    }
    // Only the caller knows that no more bytes follow, and the last block ends where the data
    // ends.
    scanner.finish();
    return scanner.takeBlocks();
}

QJsonObject referenceTable()
{
    QFile file(QStringLiteral(KORVANE_CDC_REFERENCE));
    // Ends the whole program, because an empty table would leave the block test without a single
    // case to check.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", KORVANE_CDC_REFERENCE);
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Cut points against a table computed independently from the chunking rules.
class FastCdcTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gearTableMatchesItsCheckValues()
    {
        const QJsonObject gear = referenceTable().value(QStringLiteral("gear")).toObject();
        QCOMPARE(FastCdc::gear()[0], 4'783'523'541'363'666ULL);
        QCOMPARE(FastCdc::gear()[1], 3'269'947'026'793'273ULL);
        QCOMPARE(FastCdc::gear()[255], 2'787'275'632'721'775ULL);
        // Ties the code's table to the reference file as well as to the literals above; the cast
        // matches the signed result of toInteger().
        QCOMPARE(qint64(FastCdc::gear()[255]), gear.value(QStringLiteral("255")).toInteger());
    }

    void blocksMatchTheReference_data()
    {
        QTest::addColumn<QJsonObject>("reference");
        QTest::addColumn<qint64>("pieceSize");
        // Gives each case three rows with the same expected blocks, because a cut must not depend
        // on where a read happens to end. 77'777 is no multiple of 4096, so its pieces end at
        // other places than the 4 KiB ones.
        for (const QJsonValue& value : referenceTable().value(QStringLiteral("cases")).toArray()) {
            const QJsonObject reference = value.toObject();
            const QByteArray name = reference.value(QStringLiteral("name")).toString().toUtf8();
            QTest::addRow("%s, 4 KiB reads", name.constData()) << reference << qint64(4096);
            QTest::addRow("%s, full reads", name.constData()) << reference << qint64(BlockScanner::kReadSize);
            QTest::addRow("%s, odd reads", name.constData()) << reference << qint64(77'777);
        }
    }

    void blocksMatchTheReference()
    {
        QFETCH(QJsonObject, reference);
        QFETCH(qint64, pieceSize);
        const QByteArray data = fromRecipe(reference.value(QStringLiteral("recipe")).toArray());
        // Checks the rebuilt input first, so that a misread recipe is not taken for a wrong cut.
        QCOMPARE(data.size(), reference.value(QStringLiteral("size")).toInteger());
        const std::vector<PreparedBlock> blocks = scanInPieces(data, pieceSize);
        const QJsonArray expected = reference.value(QStringLiteral("blocks")).toArray();
        QCOMPARE(qsizetype(blocks.size()), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonArray block = expected[i].toArray();
            QCOMPARE(blocks[size_t(i)].offset, block[0].toInteger());
            QCOMPARE(blocks[size_t(i)].length, block[1].toInteger());
            QCOMPARE(blocks[size_t(i)].sha256, block[2].toString().toLatin1());
            QVERIFY(blocks[size_t(i)].length <= qint64(FastCdc::kMaxSize));
            // Every block but the last must be strictly longer than kMinSize. The last one takes
            // what remains, which can be shorter.
            if (i + 1 < expected.size())
                QVERIFY(blocks[size_t(i)].length > qint64(FastCdc::kMinSize));
        }
    }

    // From a real file, as the upload reads it; an empty file gives no block.
    void preparesAFileFromDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 10 << 20 is 10 × 1,048,576 = 10,485,760 bytes.
        const QByteArray data = splitMix64Bytes(1, 10 << 20);
        file.write(data);
        // Closing flushes the buffered bytes, so that prepareFileBlocks, which opens the path by
        // itself, sees the full content.
        file.close();
        const std::atomic<bool> cancelled { false };
        const PreparedFile prepared = prepareFileBlocks(path, cancelled);
        QCOMPARE(prepared.fingerprint.size, data.size());
        // The expectation comes from 4 KiB pieces, so both ways of reading must lead to the same
        // blocks.
        QCOMPARE(prepared.blocks, scanInPieces(data, 4096));

        // Truncate empties the same file, so the second preparation sees a file that exists but
        // has a size of 0.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        QVERIFY(prepareFileBlocks(path, cancelled).blocks.empty());
    }
};

KORVANE_TEST(FastCdcTest)
#include "fast_cdc_test.moc"
