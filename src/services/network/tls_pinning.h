#pragma once

#include "services/network/tls_pinning_config.h"

#include <QSslCertificate>
#include <QString>

namespace korvane {

class HttpClient;

// Applies the certificate pins to the HTTP client: once the usual chain validation has
// accepted a server, its leaf certificate must also match a pin.
class TlsPinning {
public:
    TlsPinning() = delete;

    // Lower-case hexadecimal SHA-256 of the certificate's DER encoding.
    static QString fingerprintHex(const QSslCertificate& certificate);
    // No certificate is refused; otherwise config.matches decides.
    static bool accepts(const QSslCertificate& certificate, const TlsPinningConfig& config);
    // With an active config the client starts afresh (no connection that was not checked
    // is reused) and checks every server; an inactive config leaves it unchanged.
    static void applyTo(HttpClient& client, const TlsPinningConfig& config);
};

} // namespace korvane
