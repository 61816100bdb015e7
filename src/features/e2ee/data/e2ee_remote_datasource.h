#pragma once

#include "features/e2ee/domain/user_public_key.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

// The service's registry of the user's public keys. HTTP errors, an answer that is not
// JSON included, arrive as Failures; a key with a wrongly typed member raises
// json::JsonFormatError, which is not a Failure.
class E2eeRemoteDatasource {
public:
    static const QString keysPath;

    E2eeRemoteDatasource(HttpClient& client, const Clock& clock);

    // In the service's order: the "data" list (none when "data" is not a list), entries
    // that are not objects skipped.
    QCoro::Task<QList<UserPublicKey>> listMyKeys();
    // Sends "publicKey", "algorithm" ("X25519"), "fingerprint" and, when given, "label",
    // in this order.
    QCoro::Task<UserPublicKey> registerKey(QString fingerprint, std::optional<QString> label, QString publicKey);
    // DELETE of the key's own path. An empty fingerprint, "." or ".." is refused with a
    // ValidationFailure before anything is sent, so the collection is never addressed.
    QCoro::Task<> revokeKey(QString fingerprint);

private:
    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
