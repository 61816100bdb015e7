#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class QTcpSocket;

namespace korvane {

// The user that owns the other end of a loopback TCP connection, looked up in the
// kernel's table of IPv4 sockets (the text of /proc/net/tcp): the entry whose local end
// is the peer and whose remote end is ours. Addresses are in host order. None when no
// such entry is there.
std::optional<uint> loopbackPeerUidIn(
    const QByteArray& socketTable, quint32 peerAddress, quint16 peerPort, quint32 ownAddress, quint16 ownPort);

// Whether the other end of a loopback connection belongs to the user running this
// application. Other users of the machine can read the command lines of its processes,
// and with them an address handed to the browser; they are told nothing. Where the
// owner cannot be found out, the answer is no.
bool isOwnUsersLoopbackPeer(const QTcpSocket& socket);

} // namespace korvane
