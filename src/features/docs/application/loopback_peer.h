#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class QTcpSocket;

namespace korvane {

// The ends of an accepted loopback connection: addresses in host order, and the inode
// of our own socket, which names our entry in the kernel's table.
struct LoopbackEnds {
    quint32 peerAddress = 0;
    quint16 peerPort = 0;
    quint32 ownAddress = 0;
    quint16 ownPort = 0;
    quint64 ownInode = 0;
};

// The user that owns the other end of a loopback TCP connection, looked up in the
// kernel's table of IPv4 sockets (the text of /proc/net/tcp). Our entry is the one with
// our socket's inode, between our end and the peer's; the peer's is the one from its end
// to ours. Both must be established: a peer that has closed its end (the kernel keeps
// its socket a while, owned by nobody, which the table lists under user 0) or whose end
// is no longer the one our socket is connected to has no owner. None in those cases and
// when an entry is missing.
std::optional<uint> loopbackPeerUidIn(const QByteArray& socketTable, const LoopbackEnds& ends);

// Whether the other end of a loopback connection belongs to the user running this
// application. Other users of the machine can read the command lines of its processes,
// and with them an address handed to the browser; they are told nothing. Where the
// owner cannot be found out, or the peer has already closed its end, the answer is no.
bool isOwnUsersLoopbackPeer(const QTcpSocket& socket);

} // namespace korvane
