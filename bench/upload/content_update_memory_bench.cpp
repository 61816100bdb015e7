// A content update of a 1 GiB file sent to a loopback HTTPS server that reads and drops
// the body as it arrives (on a thread of the same process; the fake service of the tests
// parses each body from one growing buffer, which would measure itself). Prints how much
// the resident memory grew at its peak during the update, and the bytes the server got.
#include "features/files/data/files_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/memory_probe.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>

using namespace korvane;

namespace {

constexpr qint64 kFileSize = qint64(1) << 30;
// In KiB, the unit of the process status figures it is compared with: 65,536 KiB, or 64 MiB.
constexpr qint64 kGoalKib = 64 * 1024;

// One request at a time per connection: the head, then Content-Length bytes dropped as
// they come, then a small JSON item.
class DiscardingConnection : public QObject {
public:
    // Takes ownership of the socket, and deletes itself with it on disconnection, as nothing else
    // keeps a pointer to it. The direct call to readSome takes bytes that came before readyRead
    // was connected, for which the signal may not come again.
    DiscardingConnection(QSslSocket* socket, std::atomic<qint64>& received)
        : m_socket(socket)
        , m_received(received)
    {
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this] { readSome(); });
        connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        readSome();
    }

private:
    void readSome()
    {
        // m_remaining holds the state between calls: -1 while a head is awaited, otherwise the
        // body bytes still due. A head cut short stays in m_head until more arrives.
        while (m_socket->bytesAvailable() > 0) {
            if (m_remaining < 0) {
                m_head += m_socket->read(64 * 1024);
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                qint64 length = 0;
                for (const QByteArray& line : m_head.left(end).split('\n')) {
                    // Header names may come in either case, hence the lowering. 15 is the length
                    // of "content-length:", and trimming also drops the carriage return left by
                    // the split. Without this header the length stays 0.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                // The read that completes the head may hold the start of the body, which must
                // count as received. If 65,536 bytes were read and the blank line starts at 300,
                // 65,536 - 304 = 65,232 are body, and 1,073,676,592 of the 1 GiB remain.
                const qint64 already = m_head.size() - (end + 4);
                m_received.fetch_add(already);
                m_remaining = length - already;
                m_head.clear();
            } else {
                // Never reads past this body, so the head of a next request stays in the socket.
                // The 1 MiB cap keeps the pieces small, as this thread's memory is part of what is
                // measured.
                const QByteArray piece = m_socket->read(std::min<qint64>(m_remaining, 1 << 20));
                m_remaining -= piece.size();
                m_received.fetch_add(piece.size());
            }
            // Stands outside both branches so that a body that came whole with its head, or an
            // empty one, is answered in the same pass.
            if (m_remaining == 0) {
                const QByteArray body = R"({"data":{"id":"x","name":"big.bin","type":"FILE"}})";
                m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                m_remaining = -1;
            }
        }
    }

    QSslSocket* m_socket;
    std::atomic<qint64>& m_received;
    QByteArray m_head;
    qint64 m_remaining = -1;
};

class DiscardingServerThread : public QThread {
public:
    // Stays 0 until the server listens, which main polls for. The port and the count are atomic
    // because main reads them while this thread writes them.
    quint16 port() const { return m_port.load(); }
    qint64 received() const { return m_received.load(); }

protected:
    void run() override
    {
        // Made inside run so that the server and its sockets belong to this thread, and exec
        // serves their events.
        QSslServer server;
        server.setSslConfiguration(test::FakeService::serverSslConfiguration());
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                new DiscardingConnection(static_cast<QSslSocket*>(socket), m_received);
        });
        // Port 0 lets the system pick a free one, published below only once listening has
        // succeeded.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("the discarding server could not start");
        m_port.store(server.serverPort());
        exec();
    }

private:
    std::atomic<quint16> m_port { 0 };
    std::atomic<qint64> m_received { 0 };
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    bench::writeContent(path, kFileSize);

    DiscardingServerThread server;
    server.start();
    while (server.port() == 0)
        QThread::msleep(5);
    HttpClientOptions options;
    options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    options.sslConfiguration = test::FakeService::clientSslConfiguration();
    HttpClient client(options);
    FilesRemoteDatasource remote(client);

    // Read with the file written and the client and server up, so none of that counts as growth.
    // The peak is then reset, or an earlier one could pass for the update's.
    const qint64 rssBefore = bench::statusKib("VmRSS:");
    bench::resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    const DriveItemDto updated
        = test::runTask(remote.updateContent(QStringLiteral("d1"), path, QStringLiteral("x")), 1'800'000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The peak less the resident memory before: 72,768 - 40,000 = 32,768 KiB, printed as 32.0 MiB.
    // The server thread's buffers are included.
    const qint64 growthKib = bench::statusKib("VmHWM:") - rssBefore;
    // Complete by now, since the server answers only after counting the last byte of the body.
    const qint64 received = server.received();
    server.quit();
    server.wait();

    std::printf("1 GiB content update: %.1f s (%.0f MiB/s), peak rss growth %.1f MiB (goal under %lld MiB), "
                "bytes received %lld of %lld, answer for item %s\n",
        seconds, double(kFileSize) / 1048576.0 / seconds, double(growthKib) / 1024.0, kGoalKib / 1024,
        static_cast<long long>(received), static_cast<long long>(kFileSize), qPrintable(updated.id));
    // Fails with 2 when the growth reaches the goal, even exactly, or when the count differs from
    // the file's size, so a short transfer cannot pass as a light one.
    return growthKib < kGoalKib && received == kFileSize ? 0 : 2;
}
