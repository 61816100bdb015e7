#pragma once

#include <QLatin1String>
#include <QString>
#include <cstddef>

namespace korvane {

// The text form of a raw key: "-----BEGIN <label>-----", a line feed, the standard
// base64 of the raw bytes (with "=" padding) in lines of 64 characters each followed by
// a line feed, then "-----END <label>-----" with no line feed after it. It only looks
// like PEM: the body is the bare key, with no ASN.1 structure, so no PEM reader can
// parse it and none must be given it.
QString e2eeKeyText(QLatin1String label, const unsigned char* bytes, std::size_t size);

// SHA-256 of the raw public key, 64 lower-case hexadecimal digits.
QString e2eeKeyFingerprint(const unsigned char* bytes, std::size_t size);

// Overwrites the text's characters when this is their only copy, then empties it; a
// copy shared with someone else (the store that keeps the secret) is only released.
void wipeSecretText(QString& text);

} // namespace korvane
