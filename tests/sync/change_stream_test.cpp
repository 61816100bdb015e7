/*
 * Checks how a change stream is cut into events, how long to wait between connections, and how
 * both work together in the client. The parser and the back-off are fed directly from table rows;
 * the last two tests connect a real client to a local service. There the clock moves only by hand,
 * and the scheduler notes each requested delay but fires on the next turn of the event loop, so
 * waits of several seconds are checked without spending them.
 */
#include "core/common/clock.h"
#include "features/sync/data/sse_reconnect_backoff.h"
#include "features/sync/data/sse_stream_parser.h"
#include "features/sync/data/sse_sync_client.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <memory>

using namespace korvane;
using namespace korvane::test;
using std::chrono::milliseconds;

namespace {

const QString kStreamDrive = QStringLiteral("d1");
const QString kStreamRoute = QStringLiteral("/api/v1/drives/d1/sync/stream");

// Scripted chunks, a "|" between two of them.
QList<QByteArray> chunksOf(const QByteArray& script)
{
    // "data: a|\n|\ndata: b" becomes three chunks: "data: a", "\n" and "\ndata: b". The mark
    // itself is never fed to the parser.
    return script.split('|');
}

} // namespace

class ChangeStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parserCutsBlocks_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("blocks");
        QTest::newRow("event, data, blank line") << QByteArray("event: change\ndata: {\"seq\":4}\n\n") << 1;
        QTest::newRow("two events in one chunk") << QByteArray("data: a\n\ndata: b\n\n") << 2;
        // The blank line is made of the ends of two chunks, so the parser has to remember the
        // first newline. "data: b" has no separator after it and is not counted.
        QTest::newRow("one event over chunks") << QByteArray("data: a|\n|\ndata: b") << 1;
        QTest::newRow("CRLF separators") << QByteArray("data: a\r\n\r\ndata: b\r\n\r\n") << 2;
        QTest::newRow("CRLF split inside separator") << QByteArray("data: a\r\n|\r\n") << 1;
        QTest::newRow("multi-line data") << QByteArray("data: a\ndata: b\nid: 7\n\n") << 1;
        // A block holding only a comment counts like an event; the client test below relies on
        // this for its ping.
        QTest::newRow("comment alone") << QByteArray(": keep-alive\n\n") << 1;
        // Blocks of nothing but white space are separators in a row and count as none.
        QTest::newRow("blank blocks") << QByteArray("  \n \n\n\n\n\r\n\r\n") << 0;
        QTest::newRow("text after last separator") << QByteArray("data: a\n\ndata: half") << 1;
        // A pair of lone CRs does not end a block here, so everything up to "\n\n" is one.
        QTest::newRow("lone CR lines") << QByteArray("data: a\r\rdata: b\n\n") << 1;
        QTest::newRow("malformed UTF-8") << QByteArray("data: \xff\xfe\n\n") << 1;
    }
    void parserCutsBlocks()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, blocks);
        SseStreamParser parser;
        int seen = 0;
        for (const QByteArray& chunk : chunksOf(script))
            seen += parser.feed(chunk);
        QCOMPARE(seen, blocks);
        QVERIFY(!parser.overflowed());
    }

    // A stream that never ends its event must not grow the buffer without bound.
    void parserRefusesEndlessBlock()
    {
        SseStreamParser parser;
        const QByteArray piece(64 * 1024, 'x');
        // 16 pieces of 64 KiB make 1,048,576 characters, which are still accepted without a
        // separator; the next piece goes over the limit.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(parser.feed(piece), 0);
        QVERIFY(!parser.overflowed());
        parser.feed(piece);
        QVERIFY(parser.overflowed());
        // Overflow empties the buffer and is final for this parser: even a complete event fed
        // afterwards counts as 0.
        QCOMPARE(parser.pendingChars(), 0);
        QCOMPARE(parser.feed("data: a\n\n"), 0);
    }

    // Each row: how connections ended ("n" normal, "f" failed, with the seconds they
    // lived), and the waits that follow, in seconds (0: at once).
    void backoffWaits_data()
    {
        QTest::addColumn<QString>("ends");
        QTest::addColumn<QList<int>>("waits");
        // The wait after 16 s would be 32 s and is cut to 30 s, where it stays.
        QTest::newRow("quick normal ends double up to 30 s")
            << "n2 n2 n2 n2 n2 n2 n2" << QList<int> { 1, 2, 4, 8, 16, 30, 30 };
        QTest::newRow("quick failures double up to 30 s") << "f0 f0 f0 f0 f0 f0" << QList<int> { 1, 2, 4, 8, 16, 30 };
        // The fourth connection lived 45 s, so its wait is 0 instead of 8, and the quick failure
        // after it starts again at 1.
        QTest::newRow("long normal end reconnects at once and resets")
            << "f0 f0 f0 n45 f0" << QList<int> { 1, 2, 4, 0, 1 };
        // A failure after a long life also resets the doubling, giving 1 instead of 4, but unlike
        // a normal end it does not reconnect at once.
        QTest::newRow("long failure waits 1 s") << "f1 f1 f45" << QList<int> { 1, 2, 1 };
        QTest::newRow("exactly 30 s counts as healthy") << "f0 n30" << QList<int> { 1, 0 };
    }
    void backoffWaits()
    {
        QFETCH(QString, ends);
        QFETCH(QList<int>, waits);
        SseReconnectBackoff backoff;
        QList<int> seen;
        for (const QString& end : ends.split(u' ')) {
            // "n45" gives 45 after its first letter, so a life of 45000 ms.
            const milliseconds lived(end.mid(1).toInt() * 1000);
            const milliseconds wait
                = end.startsWith(u'n') ? backoff.afterNormalEnd(lived) : backoff.afterFailure(lived);
            seen << int(wait.count() / 1000);
        }
        QCOMPARE(seen, waits);
    }

    // The real client against the loopback service: headers, one signal per event, and
    // reconnections on the injected clock.
    void clientSignalsAndReconnects()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on("GET", kStreamRoute, FakeResponse::eventStream());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient http(options);
        ManualClock clock;
        QList<qint64> waits;
        // Passing the context to the timer ties the callback to that object: once it is destroyed,
        // a pending reconnection no longer fires.
        SseSubscription::Scheduler scheduler
            = [&waits](QObject* context, milliseconds delay, std::function<void()> fire) {
                  waits << delay.count();
                  QTimer::singleShot(0, context, std::move(fire));
              };
        SseSyncClient client(http, clock, scheduler);
        // Drops any delay noted while the client was built, so the list compared below starts with
        // the subscription's first connection.
        waits.clear();
        {
            std::unique_ptr<SseSubscription> subscription = client.signals(kStreamDrive);
            QSignalSpy changed(subscription.get(), &SseSubscription::changed);
            QTRY_COMPARE(service.eventStreams().size(), 1);
            const RecordedRequest request = service.lastRequest();
            QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
            QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));

            const int stream = service.eventStreams().first();
            service.sendEvent(stream, "change", R"({"seq":1})");
            service.sendRaw(stream, ": ping\r\n\r\n");
            // One signal comes from the change event and one from the ping, a comment-only block
            // ended by CRLF CRLF.
            QTRY_COMPARE(changed.size(), 2);

            // Closed after 45 s alive: reopened at once.
            clock.advanceSecs(45);
            service.closeEventStream(stream);
            QTRY_COMPARE(subscription->attempts(), 2);
            // An attempt is counted apart from the service listing its stream. Waiting for the
            // list makes sure that first() below is the new connection.
            QTRY_COMPARE(service.eventStreams().size(), 1);
            // Closed quickly twice: 1 s, then 2 s.
            service.closeEventStream(service.eventStreams().first());
            QTRY_COMPARE(subscription->attempts(), 3);
            QTRY_COMPARE(service.eventStreams().size(), 1);
            service.closeEventStream(service.eventStreams().first());
            QTRY_COMPARE(subscription->attempts(), 4);
            QTRY_COMPARE(service.eventStreams().size(), 1);
            // An event that never ends is cut: a failure, so 4 s next.
            service.sendRaw(service.eventStreams().first(), QByteArray(SseStreamParser::maxPendingChars + 10, 'x'));
            QTRY_COMPARE(subscription->attempts(), 5);
            QTRY_COMPARE(service.eventStreams().size(), 1);
            // In order: the first connection, the reopening after 45 s, two quick normal ends, and
            // the cut event. The failure continues the doubling begun by the normal ends, so both
            // kinds of end share one count.
            QCOMPARE(waits, (QList<qint64> { 0, 0, 1000, 2000, 4000 }));
            // The oversized text raised no signal, so the count is still that of the first
            // connection.
            QCOMPARE(changed.size(), 2);
        }
        // Dropping the subscription closes its connection and stops reconnecting.
        QTRY_COMPARE(service.eventStreams().size(), 0);
    }

    // Error statuses and refused connections are never reported; they only lead to the
    // next attempt after the back-off.
    void clientRetriesAfterErrors()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        // The first three connections get one answer each from this list, and the fourth gets a
        // stream that stays open.
        service.onSequence("GET", kStreamRoute,
            { FakeResponse::error(500, "down"), FakeResponse::error(401, "expired"), FakeResponse::noContent(),
                FakeResponse::eventStream() });
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient http(options);
        ManualClock clock;
        QList<qint64> waits;
        SseSubscription::Scheduler scheduler
            = [&waits](QObject* context, milliseconds delay, std::function<void()> fire) {
                  waits << delay.count();
                  QTimer::singleShot(0, context, std::move(fire));
              };
        SseSyncClient client(http, clock, scheduler);
        std::unique_ptr<SseSubscription> subscription = client.signals(kStreamDrive);
        QTRY_COMPARE(service.eventStreams().size(), 1);
        QCOMPARE(subscription->attempts(), 4);
        // The first connection is asked for without delay; the 500, the 401 and the 204 are then
        // followed by 1, 2 and 4 s. An answer without content therefore lengthens the wait just as
        // the errors do.
        QCOMPARE(waits, (QList<qint64> { 0, 1000, 2000, 4000 }));
        // Dropped while the service still runs, so that the closing of the connection can be seen
        // from its side.
        subscription.reset();
        QTRY_COMPARE(service.eventStreams().size(), 0);
    }
};

KORVANE_TEST(ChangeStreamTest)
#include "change_stream_test.moc"
