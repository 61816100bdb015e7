#pragma once

#include "desktop/peer_credential_check.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace korvane {

// Linux: finds the peer's own socket in /proc/net/tcp and /proc/net/tcp6 (the row whose
// local end is our remote end and the other way round) and compares its owner with our
// effective user. A peer that cannot be found counts as a stranger.
class ProcNetPeerCredentialCheck final : public PeerCredentialCheck {
public:
    struct Endpoint {
        QHostAddress address;
        quint16 port = 0;
    };

    explicit ProcNetPeerCredentialCheck(QString procNetDir = QStringLiteral("/proc/net"));

    bool isSameUser(const QTcpSocket& connection) const override;

    // The owner's uid of the row with these ends in one table's text, if any.
    static std::optional<uint> findOwnerUid(const QByteArray& table, const Endpoint& local, const Endpoint& remote);
    // "0100007F:1F90" or the 32-digit IPv6 form, as the kernel prints them.
    static std::optional<Endpoint> parseEndpoint(QByteArrayView text);

private:
    QString m_procNetDir;
};

} // namespace korvane
