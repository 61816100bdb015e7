/*
 * Keeps registered keys as JSON objects in memory and serves listing, registration and revocation
 * over them. The constructor installs the routes itself, and the handlers point back to this
 * object, so it must stay in place while the service can call them. A revoked key is marked, not
 * removed, so it remains visible to the list route and to key().
 */
#include "support/fake_e2ee_keys.h"

#include <QJsonArray>

namespace korvane::test {

const QString FakeE2eeKeys::keysPath = QStringLiteral("/api/v1/e2ee/keys");
const QString FakeE2eeKeys::keyPath = QStringLiteral("/api/v1/e2ee/keys/:fingerprint");

FakeE2eeKeys::FakeE2eeKeys(FakeService& service)
{
    service.on("GET", keysPath, [this](const RecordedRequest&) {
        QJsonArray list;
        for (const QJsonObject& key : std::as_const(m_keys))
            list.append(key);
        return FakeResponse::data(list);
    });
    service.on("POST", keysPath, [this](const RecordedRequest& request) { return registerKey(request); });
    service.on("DELETE", keyPath, [this](const RecordedRequest& request) { return revokeKey(request); });
}

std::optional<QJsonObject> FakeE2eeKeys::key(const QString& fingerprint) const
{
    for (const QJsonObject& key : m_keys) {
        if (key.value(u"fingerprint").toString() == fingerprint)
            return key;
    }
    return std::nullopt;
}

FakeResponse FakeE2eeKeys::registerKey(const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    const QString fingerprint = body.value(u"fingerprint").toString();
    // The public key only has to be a JSON string; its content is not examined.
    if (fingerprint.isEmpty() || !body.value(u"publicKey").isString())
        return FakeResponse::error(400, QStringLiteral("cle incomplete"), QStringLiteral("VALIDATION"));
    // Revoked keys count too, so a fingerprint cannot be registered again after revocation.
    if (key(fingerprint))
        return FakeResponse::error(409, QStringLiteral("cle deja enregistree"), QStringLiteral("KEY_EXISTS"));
    // The public key is not among the stored members, so neither the answer nor the list returns
    // it.
    QJsonObject stored { { "fingerprint", fingerprint }, { "algorithm", body.value(u"algorithm") },
        { "createdAt", m_createdAt }, { "revokedAt", QJsonValue::Null } };
    if (body.contains(u"label"))
        stored.insert(QStringLiteral("label"), body.value(u"label"));
    m_keys.append(stored);
    return FakeResponse::data(stored, 201);
}

FakeResponse FakeE2eeKeys::revokeKey(const RecordedRequest& request)
{
    // A scripted refusal comes before the lookup, so it applies to unknown fingerprints too and
    // leaves the keys unchanged.
    if (m_refusal)
        return *m_refusal;
    const QString fingerprint = request.params.value(QStringLiteral("fingerprint"));
    // Iterates by reference so that the stored key itself is marked. Revoking it again gives the
    // same 204 and the same fixed time.
    for (QJsonObject& key : m_keys) {
        if (key.value(u"fingerprint").toString() == fingerprint) {
            key.insert(QStringLiteral("revokedAt"), QStringLiteral("2026-05-05T10:00:00Z"));
            return FakeResponse::noContent();
        }
    }
    return FakeResponse::error(404, QStringLiteral("cle inconnue"), QStringLiteral("NOT_FOUND"));
}

} // namespace korvane::test
