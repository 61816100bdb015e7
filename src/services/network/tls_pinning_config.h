#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace korvane {

// The certificate pins of the build: SHA-256 digests of the DER of accepted leaf
// certificates, as 64 lower-case hexadecimal digits. No pins means no check.
class TlsPinningConfig {
public:
    TlsPinningConfig() = default;

    // The build's define (TLS_CERT_PINS). Throws ArgumentError on a malformed pin.
    static TlsPinningConfig fromEnvironment();
    // A comma-separated list; blanks around entries and upper-case digits are accepted,
    // empty entries skipped. Throws ArgumentError ("pin") on a malformed entry.
    static TlsPinningConfig parse(QStringView text);

    bool isActive() const { return !m_pins.isEmpty(); }
    // True when there are no pins; otherwise whether the fingerprint is one of them.
    bool matches(QStringView fingerprint) const;
    const QSet<QString>& pins() const { return m_pins; }

private:
    QSet<QString> m_pins;
};

} // namespace korvane
