#pragma once

#include "support/fake_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace korvane::test {

// The service's registry of the user's public keys, kept on a FakeService: GET
// "/api/v1/e2ee/keys" lists the keys in the order registered, POST registers one (201
// with the stored key) and DELETE "/api/v1/e2ee/keys/:fingerprint" marks it revoked
// (204), or answers the scripted refusal. The registry must outlive the service's use.
class FakeE2eeKeys {
public:
    static const QString keysPath;
    static const QString keyPath;

    explicit FakeE2eeKeys(FakeService& service);

    // A key already registered, for instance from another device.
    void add(const QJsonObject& key) { m_keys.append(key); }
    const QList<QJsonObject>& keys() const { return m_keys; }
    std::optional<QJsonObject> key(const QString& fingerprint) const;

    // Every revocation is answered with this response, and nothing is revoked.
    void refuseRevocations(const FakeResponse& answer) { m_refusal = answer; }
    // The creation time given to registered keys.
    void setCreatedAt(const QString& isoTime) { m_createdAt = isoTime; }

private:
    FakeResponse registerKey(const RecordedRequest& request);
    FakeResponse revokeKey(const RecordedRequest& request);

    QList<QJsonObject> m_keys;
    std::optional<FakeResponse> m_refusal;
    QString m_createdAt = QStringLiteral("2026-05-04T09:30:00Z");
};

} // namespace korvane::test
