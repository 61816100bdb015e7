#include "features/docs/application/loopback_peer.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QtEndian>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace korvane {

namespace {

// "0100007F:1F90": the address as the kernel prints its network-order word, then the
// port in host order, both in hexadecimal.
bool endIs(const QByteArray& field, quint32 address, quint16 port)
{
    const qsizetype colon = field.indexOf(':');
    if (colon != 8 || field.size() != 13)
        return false;
    bool addressRead = false;
    bool portRead = false;
    const quint32 printed = field.left(colon).toUInt(&addressRead, 16);
    const uint printedPort = field.mid(colon + 1).toUInt(&portRead, 16);
    return addressRead && portRead && printed == qToBigEndian(address) && printedPort == port;
}

} // namespace

std::optional<uint> loopbackPeerUidIn(
    const QByteArray& socketTable, quint32 peerAddress, quint16 peerPort, quint32 ownAddress, quint16 ownPort)
{
    const QList<QByteArray> lines = socketTable.split('\n');
    // The first line names the columns: sl, local_address, rem_address, st, tx:rx,
    // tr:when, retrnsmt, uid, ...
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        if (!endIs(fields.at(1), peerAddress, peerPort) || !endIs(fields.at(2), ownAddress, ownPort))
            continue;
        bool read = false;
        const uint uid = fields.at(7).toUInt(&read);
        if (read)
            return uid;
    }
    return std::nullopt;
}

bool isOwnUsersLoopbackPeer(const QTcpSocket& socket)
{
#if defined(Q_OS_LINUX)
    const QHostAddress peer = socket.peerAddress();
    const QHostAddress own = socket.localAddress();
    bool peerIsV4 = false;
    bool ownIsV4 = false;
    const quint32 peerAddress = peer.toIPv4Address(&peerIsV4);
    const quint32 ownAddress = own.toIPv4Address(&ownIsV4);
    if (!peerIsV4 || !ownIsV4 || !peer.isLoopback())
        return false;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const std::optional<uint> owner
        = loopbackPeerUidIn(table.readAll(), peerAddress, socket.peerPort(), ownAddress, socket.localPort());
    return owner && *owner == uint(::geteuid());
#else
    // No owner lookup here: the loopback address and the page's random path are all
    // that guard it.
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace korvane
