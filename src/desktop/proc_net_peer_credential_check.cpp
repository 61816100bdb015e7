/*
 * Finds which user owns the other end of a loopback TCP connection by looking it up in the
 * kernel's tcp and tcp6 tables. isSameUser swaps the connection's ends to get the peer's view,
 * findOwnerUid scans a table for that pair, and parseEndpoint decodes each address column. The
 * answer is yes only when a matching row carries this process's effective uid; an unreadable table
 * or a missing row leads to no.
 */
#include "desktop/proc_net_peer_credential_check.h"

#include <QFile>
#include <QTcpSocket>
#include <cstring>
#include <unistd.h>

namespace korvane {

namespace {

std::optional<quint32> parseHexWord(QByteArrayView hex)
{
    bool ok = false;
    const quint32 value = hex.toByteArray().toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

bool sameEndpoint(const ProcNetPeerCredentialCheck::Endpoint& a, const ProcNetPeerCredentialCheck::Endpoint& b)
{
    return a.port == b.port && a.address.isEqual(b.address, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

ProcNetPeerCredentialCheck::ProcNetPeerCredentialCheck(QString procNetDir)
    : m_procNetDir(std::move(procNetDir))
{
}

std::optional<ProcNetPeerCredentialCheck::Endpoint> ProcNetPeerCredentialCheck::parseEndpoint(QByteArrayView text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QByteArrayView hexAddress = text.first(colon);
    const std::optional<quint32> port = parseHexWord(text.sliced(colon + 1));
    // The parser accepts values up to 32 bits, so the range is checked before narrowing to 16.
    if (!port || *port > 0xFFFF)
        return std::nullopt;

    // The kernel prints each 32-bit word of the network-order address as a native
    // integer, so the word's bytes in memory are the address bytes in order.
    Endpoint endpoint;
    endpoint.port = static_cast<quint16>(*port);
    if (hexAddress.size() == 8) {
        const std::optional<quint32> word = parseHexWord(hexAddress);
        if (!word)
            return std::nullopt;
        quint8 bytes[4];
        // For "0100007F" on a little-endian machine the bytes in memory are 7F 00 00 01, which the
        // shifts below assemble into 127.0.0.1.
        std::memcpy(bytes, &*word, 4);
        endpoint.address
            = QHostAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
        return endpoint;
    }
    if (hexAddress.size() == 32) {
        quint8 bytes[16];
        for (int i = 0; i < 4; ++i) {
            // Each group of 8 digits is converted separately, since the byte order applies within
            // a word and not across the whole address.
            const std::optional<quint32> word = parseHexWord(hexAddress.sliced(i * 8, 8));
            if (!word)
                return std::nullopt;
            std::memcpy(bytes + i * 4, &*word, 4);
        }
        endpoint.address = QHostAddress(bytes);
        return endpoint;
    }
    return std::nullopt;
}

std::optional<uint> ProcNetPeerCredentialCheck::findOwnerUid(
    const QByteArray& table, const Endpoint& local, const Endpoint& remote)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the heading
        // Columns are padded with runs of spaces; collapsing them keeps the field indexes fixed,
        // with the uid at index 7.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        const std::optional<Endpoint> rowLocal = parseEndpoint(fields.at(1));
        const std::optional<Endpoint> rowRemote = parseEndpoint(fields.at(2));
        // Both ends must match: the local end alone could also fit another connection or a
        // listening socket.
        if (!rowLocal || !rowRemote || !sameEndpoint(*rowLocal, local) || !sameEndpoint(*rowRemote, remote))
            continue;
        bool ok = false;
        const uint uid = fields.at(7).toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

bool ProcNetPeerCredentialCheck::isSameUser(const QTcpSocket& connection) const
{
    // Seen from the peer, its local end is our remote end.
    const Endpoint peerLocal { connection.peerAddress(), connection.peerPort() };
    const Endpoint peerRemote { connection.localAddress(), connection.localPort() };
    for (const char* table : { "tcp", "tcp6" }) {
        QFile file(m_procNetDir + QLatin1Char('/') + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<uint> owner = findOwnerUid(file.readAll(), peerLocal, peerRemote);
        // The first table with a matching row decides, even when the owner is someone else.
        if (owner)
            return *owner == static_cast<uint>(::geteuid());
    }
    return false;
}

} // namespace korvane
