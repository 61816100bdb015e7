/*
 * Asks the kernel over a netlink sock_diag socket which user owns the other end of a TCP
 * connection. isSameUser() swaps the two ends to describe the peer's socket, findOwner() picks the
 * address family or tries both, and lookupInFamily() sends one request and reads its answer. The
 * three results lead to different ends: a found owner is compared with our effective user, a
 * missing socket means refusal, and an unavailable answer goes to the fallback check if there is
 * one.
 */
#include "desktop/sock_diag_peer_credential_check.h"

#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane {

namespace {

using Lookup = SockDiagPeerCredentialCheck::Lookup;

// Netlink expects the body right behind the header, so the two are sent as one block.
struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// Closes the netlink socket on every way out.
class NetlinkSocket {
public:
    NetlinkSocket()
        : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {
    }
    ~NetlinkSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Not copyable, since two copies would close the same descriptor twice.
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Writes the address in network order into the kernel's four 32-bit words.
bool fillAddress(__be32 (&words)[4], int family, const QHostAddress& address)
{
    if (family == AF_INET) {
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        if (!ok)
            return false;
        words[0] = htonl(v4);
        return true;
    }
    // These bytes are already in network order. An IPv4 address comes out in its v4-mapped form,
    // as a dual-stack socket shows it.
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    static_assert(sizeof(v6.c) == sizeof(words));
    std::memcpy(words, v6.c, sizeof(words));
    return true;
}

Lookup lookupInFamily(int family, const QHostAddress& localAddress, quint16 localPort,
    const QHostAddress& remoteAddress, quint16 remotePort)
{
    NetlinkSocket netlink;
    if (netlink.fd() < 0)
        return {};

    DiagRequest request {};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without the dump flag this asks for one exact socket, so the kernel does not list its whole
    // table.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;
    request.body.sdiag_family = static_cast<__u8>(family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    // Ports travel in network order: 8080, or 0x1F90, as the bytes 1F 90.
    request.body.id.idiag_sport = htons(localPort);
    request.body.id.idiag_dport = htons(remotePort);
    // A cookie would name a socket known from an earlier answer; this value asks for a match by
    // addresses and ports alone.
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (!fillAddress(request.body.id.idiag_src, family, localAddress)
        || !fillAddress(request.body.id.idiag_dst, family, remoteAddress))
        return { Lookup::Result::notFound, 0 };

    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.fd(), &request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel))
        != static_cast<ssize_t>(sizeof(request)))
        return {};

    // The kernel answers a sock_diag request while sending it, so the answer is already
    // queued: never wait for it.
    alignas(nlmsghdr) char answer[4096];
    ssize_t received = 0;
    // A signal may interrupt the read, which is then repeated; an empty queue ends it with an
    // error instead of blocking.
    do {
        received = ::recv(netlink.fd(), answer, sizeof(answer), MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    if (received <= 0)
        return {};

    // Signed, as NLMSG_NEXT subtracts an aligned length that can exceed what is left; NLMSG_OK
    // then ends the loop.
    int remaining = static_cast<int>(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_seq != request.header.nlmsg_seq)
            continue;
        if (header->nlmsg_type == NLMSG_ERROR) {
            // The length is tested before the payload is read, so a short message is not read past
            // its end.
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                return {};
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            // ENOENT is a real answer, that no such socket exists. Other errors, such as a refused
            // request, say nothing about the peer and are kept apart from it.
            return error->error == -ENOENT ? Lookup { Lookup::Result::notFound, 0 } : Lookup {};
        }
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
        const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        // The kernel's lookup may settle for a listening socket on the same local port, whose
        // remote port is 0. Its owner need not be the peer's, so both ports must match; both sides
        // are in network order.
        if (socketInfo->id.idiag_sport != request.body.id.idiag_sport
            || socketInfo->id.idiag_dport != request.body.id.idiag_dport)
            continue;
        return { Lookup::Result::found, socketInfo->idiag_uid };
    }
    return {};
}

bool isIPv4(const QHostAddress& address)
{
    // Also true for a v4-mapped IPv6 address such as ::ffff:127.0.0.1.
    bool ok = false;
    address.toIPv4Address(&ok);
    return ok;
}

} // namespace

SockDiagPeerCredentialCheck::SockDiagPeerCredentialCheck(std::shared_ptr<const PeerCredentialCheck> fallback)
    : m_fallback(std::move(fallback))
{
}

SockDiagPeerCredentialCheck::Lookup SockDiagPeerCredentialCheck::findOwner(
    const QHostAddress& localAddress, quint16 localPort, const QHostAddress& remoteAddress, quint16 remotePort)
{
    // An IPv4 connection may be seen through a dual-stack socket as v4-mapped addresses;
    // the kernel files it under the family of the socket, so try both.
    if (isIPv4(localAddress) && isIPv4(remoteAddress)) {
        const Lookup v4 = lookupInFamily(AF_INET, localAddress, localPort, remoteAddress, remotePort);
        // For plain IPv4 ends the first answer is final. If an end was given in v4-mapped form, a
        // miss leads on to the IPv6 lookup below.
        if (v4.result != Lookup::Result::notFound
            || (localAddress.protocol() != QAbstractSocket::IPv6Protocol
                && remoteAddress.protocol() != QAbstractSocket::IPv6Protocol))
            return v4;
    }
    return lookupInFamily(AF_INET6, localAddress, localPort, remoteAddress, remotePort);
}

bool SockDiagPeerCredentialCheck::isSameUser(const QTcpSocket& connection) const
{
    // Seen from the peer, its local end is our remote end.
    const Lookup owner
        = findOwner(connection.peerAddress(), connection.peerPort(), connection.localAddress(), connection.localPort());
    switch (owner.result) {
    case Lookup::Result::found:
        return owner.uid == static_cast<uint>(::geteuid());
    case Lookup::Result::notFound:
        // The kernel has answered, so the fallback is not asked for a second opinion.
        return false;
    case Lookup::Result::unavailable:
        break;
    }
    // Without a fallback an unknown owner counts as a stranger.
    return m_fallback && m_fallback->isSameUser(connection);
}

} // namespace korvane
