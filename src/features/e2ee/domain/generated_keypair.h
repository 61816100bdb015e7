#pragma once

#include <QString>

namespace korvane {

// A key pair just made on this device; its private half is already in the secure store.
struct GeneratedKeypair {
    QString publicKey; // the public half in its text form
    QString fingerprint; // SHA-256 of the raw public key, 64 lower-case hex digits
    QString algorithm; // always "X25519"

    bool operator==(const GeneratedKeypair&) const = default;
};

} // namespace korvane
