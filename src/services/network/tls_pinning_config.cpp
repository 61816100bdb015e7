/*
 * Turns a comma-separated text into a set of pins and tests fingerprints against it. Both sides
 * are trimmed and lower-cased, so the comparison ignores case and outer blanks.
 */
#include "services/network/tls_pinning_config.h"

#include "services/network/argument_error.h"

#include <QRegularExpression>

#ifndef KORVANE_TLS_CERT_PINS
#define KORVANE_TLS_CERT_PINS ""
#endif

namespace korvane {

TlsPinningConfig TlsPinningConfig::fromEnvironment()
{
    return parse(QStringLiteral(KORVANE_TLS_CERT_PINS));
}

TlsPinningConfig TlsPinningConfig::parse(QStringView text)
{
    static const QRegularExpression pinPattern(QStringLiteral("^[0-9a-f]{64}$"));
    TlsPinningConfig config;
    if (text.trimmed().isEmpty())
        return config;
    for (QStringView piece : text.split(QLatin1Char(','))) {
        const QString pin = piece.trimmed().toString().toLower();
        if (pin.isEmpty())
            continue;
        // One malformed entry rejects the whole list. A digest written with colons between its
        // bytes has 95 characters (64 digits and 31 colons) and is refused.
        if (pin.size() != 64 || !pinPattern.match(pin).hasMatch()) {
            throw ArgumentError(QStringLiteral("pin"), piece.toString(),
                                QStringLiteral("Pin TLS invalide : attendu hash SHA-256 hex 64 caracteres"));
        }
        config.m_pins.insert(pin);
    }
    return config;
}

bool TlsPinningConfig::matches(QStringView fingerprint) const
{
    // An inactive config accepts every fingerprint.
    if (m_pins.isEmpty())
        return true;
    return m_pins.contains(fingerprint.trimmed().toString().toLower());
}

} // namespace korvane
