#pragma once

class QTcpSocket;

namespace korvane {

// Decides whether the process at the other end of an accepted loopback connection runs
// as the same operating-system user as this one. Each platform supplies its own.
class PeerCredentialCheck {
public:
    virtual ~PeerCredentialCheck() = default;
    virtual bool isSameUser(const QTcpSocket& connection) const = 0;
};

} // namespace korvane
