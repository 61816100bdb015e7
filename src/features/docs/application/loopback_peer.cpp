#include "features/docs/application/loopback_peer.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QtEndian>

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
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

std::optional<uint> loopbackPeerUidIn(const QByteArray& socketTable, const LoopbackEnds& ends)
{
    // "01": TCP_ESTABLISHED, as the kernel prints a socket's state.
    static const QByteArray established = QByteArrayLiteral("01");
    const QList<QByteArray> lines = socketTable.split('\n');
    bool ownEstablished = false;
    std::optional<uint> peerOwner;
    // The first line names the columns: sl, local_address, rem_address, st, tx:rx,
    // tr:when, retrnsmt, uid, timeout, inode, ...
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 10)
            continue;
        bool inodeRead = false;
        const quint64 inode = fields.at(9).toULongLong(&inodeRead);
        if (!inodeRead)
            continue;
        if (endIs(fields.at(1), ends.ownAddress, ends.ownPort) && endIs(fields.at(2), ends.peerAddress, ends.peerPort)
            && inode == ends.ownInode) {
            ownEstablished = fields.at(3) == established;
            continue;
        }
        if (!endIs(fields.at(1), ends.peerAddress, ends.peerPort) || !endIs(fields.at(2), ends.ownAddress, ends.ownPort))
            continue;
        // An orphan (closed by its process, inode 0) belongs to no user, whatever uid the
        // table prints for it.
        if (fields.at(3) != established || inode == 0)
            continue;
        bool read = false;
        const uint uid = fields.at(7).toUInt(&read);
        if (read)
            peerOwner = uid;
    }
    if (!ownEstablished)
        return std::nullopt;
    return peerOwner;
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
    struct stat ownSocket {};
    if (socket.socketDescriptor() < 0 || ::fstat(int(socket.socketDescriptor()), &ownSocket) != 0)
        return false;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const LoopbackEnds ends { .peerAddress = peerAddress,
        .peerPort = socket.peerPort(),
        .ownAddress = ownAddress,
        .ownPort = socket.localPort(),
        .ownInode = quint64(ownSocket.st_ino) };
    const std::optional<uint> owner = loopbackPeerUidIn(table.readAll(), ends);
    return owner && *owner == uint(::geteuid());
#else
    // No owner lookup here: the loopback address and the page's random path are all
    // that guard it.
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace korvane
