/*
 * Wraps a chunk handler with throttle() and checks that the chunks, their order and the handler's
 * verdict come through unchanged while the bucket is charged by size.
 */
#include "features/transfer_policy/domain/throttle.h"
#include "features/transfer_policy/domain/token_bucket.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;

namespace {
class CountingBucket final : public TokenBucket {
public:
    // Records the size instead of waiting, so the test needs no real time.
    void consume(qint64 bytes) override { consumed << bytes; }
    QList<qint64> consumed;
};
} // namespace

// The stage every downloaded chunk passes: transparent, and the bucket sees only real
// chunks.
class ThrottleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passesChunksThroughInOrder()
    {
        CountingBucket bucket;
        QList<QByteArray> received;
        const ChunkHandler throttled = throttle(
            [&](const QByteArray& chunk) {
                received << chunk;
                return chunk != "stop";
            },
            bucket);

        QVERIFY(throttled("ab"));
        // An empty chunk still reaches the handler but costs nothing.
        QVERIFY(throttled(QByteArray()));
        QVERIFY(throttled("cde"));
        QVERIFY(!throttled("stop"));

        QCOMPARE(received, (QList<QByteArray> { "ab", QByteArray(), "cde", "stop" }));
        // Four chunks were received but three charged: the empty one is left out, and the refused
        // "stop" still counts for its 4 bytes.
        QCOMPARE(bucket.consumed, (QList<qint64> { 2, 3, 4 }));
    }
};

KORVANE_TEST(ThrottleTest)

#include "throttle_test.moc"
