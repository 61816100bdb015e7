/*
 * Computes certificate fingerprints, compares them with the configured pins and hands active pins
 * to the HTTP client.
 */
#include "services/network/tls_pinning.h"

#include "services/network/http_client.h"

#include <QCryptographicHash>

namespace korvane {

QString TlsPinning::fingerprintHex(const QSslCertificate& certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool TlsPinning::accepts(const QSslCertificate& certificate, const TlsPinningConfig& config)
{
    // Tested before the pins, since matches() accepts anything when there are none: a null
    // certificate is refused even then.
    if (certificate.isNull())
        return false;
    return config.matches(fingerprintHex(certificate));
}

void TlsPinning::applyTo(HttpClient& client, const TlsPinningConfig& config)
{
    if (!config.isActive())
        return;
    client.setCertificatePins(config);
}

} // namespace korvane
