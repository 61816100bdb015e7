/*
 * Lists, registers and revokes the user's public keys over HTTP, and reads the answers into
 * UserPublicKey values. The client and the clock are held by reference, so both must outlive this
 * object.
 */
#include "features/e2ee/data/e2ee_remote_datasource.h"

#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

// The members in the order the service expects them.
QByteArray registerKeyBody(const QString& fingerprint, const std::optional<QString>& label, const QString& publicKey)
{
    // ordered_json keeps the order of insertion, where the default json type sorts members by
    // name.
    nlohmann::ordered_json body;
    body["publicKey"] = publicKey.toStdString();
    body["algorithm"] = "X25519";
    body["fingerprint"] = fingerprint.toStdString();
    // Without a label the member is left out; an empty label is still sent, as an empty text.
    if (label)
        body["label"] = label->toStdString();
    return QByteArray::fromStdString(body.dump());
}

} // namespace

const QString E2eeRemoteDatasource::keysPath = ApiRoutes::e2eeKeys();

E2eeRemoteDatasource::E2eeRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

// m_clock is read after the suspension, so this object must still exist when the answer arrives.
QCoro::Task<QList<UserPublicKey>> E2eeRemoteDatasource::listMyKeys()
{
    const HttpResponse response = co_await m_client.get(keysPath);
    QList<UserPublicKey> keys;
    const QJsonValue data = response.data.toObject().value(u"data");
    if (!data.isArray())
        co_return keys;
    const QJsonArray list = data.toArray();
    for (const QJsonValue& entry : list) {
        if (entry.isObject())
            keys.append(UserPublicKey::fromJson(entry.toObject(), m_clock));
    }
    co_return keys;
}

// The texts are taken by value, so the coroutine owns them across its suspension.
QCoro::Task<UserPublicKey> E2eeRemoteDatasource::registerKey(
    QString fingerprint, std::optional<QString> label, QString publicKey)
{
    RequestBody body
        = RequestBody::bytes(registerKeyBody(fingerprint, label, publicKey), QByteArrayLiteral("application/json"));
    const HttpResponse response = co_await m_client.post(keysPath, std::move(body));
    const QJsonObject answer = response.data.toObject();
    const QJsonValue data = answer.value(u"data");
    // The key may be wrapped in "data" or be the answer itself; both shapes are read.
    co_return UserPublicKey::fromJson(data.isObject() ? data.toObject() : answer, m_clock);
}

QCoro::Task<> E2eeRemoteDatasource::revokeKey(QString fingerprint)
{
    const QString path = ApiRoutes::e2eeKey(fingerprint);
    const HttpResponse response = co_await m_client.del(path);
    Q_UNUSED(response);
}

} // namespace korvane
