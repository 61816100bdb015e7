#pragma once

#include <QString>

namespace korvane {

struct UserPublicKey;

// What a key row shows, in French.
namespace e2ee_text {

// From the algorithm value's name: "x25519" is "X25519 (ECDH)", "rsa2048" "RSA-2048";
// any other name is shown as it is.
QString algorithmLabel(const QString& name);
// The label, or the first 16 characters of the fingerprint followed by "…".
QString keyTitle(const UserPublicKey& key);
// Algorithm, " • cree le " and the local creation date (yyyy-MM-dd), then
// " • REVOQUEE" for a revoked key.
QString keySubtitle(const UserPublicKey& key);

} // namespace e2ee_text

} // namespace korvane
