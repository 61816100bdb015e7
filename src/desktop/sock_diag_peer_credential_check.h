#pragma once

#include "desktop/peer_credential_check.h"

#include <QHostAddress>
#include <memory>
#include <optional>

namespace korvane {

// Linux: asks the kernel (a sock_diag netlink query for the exact pair of ends) who owns
// the socket at the other end of a loopback connection, and compares it with our
// effective user. One small query per connection, whatever the number of sockets on the
// machine. Where the kernel refuses the query (no sock_diag support), the fallback
// decides; without one, the peer counts as a stranger.
class SockDiagPeerCredentialCheck final : public PeerCredentialCheck {
public:
    struct Lookup {
        enum class Result { found, notFound, unavailable };
        Result result = Result::unavailable;
        uint uid = 0;
    };

    explicit SockDiagPeerCredentialCheck(std::shared_ptr<const PeerCredentialCheck> fallback = {});

    bool isSameUser(const QTcpSocket& connection) const override;

    // The owner of the TCP socket whose own ends are `local` and `remote`.
    static Lookup findOwner(
        const QHostAddress& localAddress, quint16 localPort, const QHostAddress& remoteAddress, quint16 remotePort);

private:
    std::shared_ptr<const PeerCredentialCheck> m_fallback;
};

} // namespace korvane
