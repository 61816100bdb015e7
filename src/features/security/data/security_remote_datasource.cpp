/*
 * Performs one HTTP exchange per operation: it takes the path from ApiRoutes, builds a body where
 * one is needed, awaits the client and passes the decoded answer to security_answers. Operations
 * without a result only await the exchange, so completing without an exception is their sign of
 * success. No answer is cached, and exceptions from the client or the readers travel through the
 * returned task to whoever awaits it.
 */
#include "features/security/data/security_remote_datasource.h"

#include "features/security/data/security_answer_reader.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"

#include <QJsonObject>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using OrderedBody = nlohmann::ordered_json;

// The service reads the profile's members in a fixed order, which QJsonObject would sort.
RequestBody orderedJsonBody(const OrderedBody& body)
{
    // The text is compact and keeps non-ASCII characters as UTF-8. The replace handler substitutes
    // invalid sequences, where the default one would throw.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return RequestBody::bytes(QByteArray::fromStdString(text), QByteArrayLiteral("application/json"));
}

} // namespace

QCoro::Task<UserProfileInfo> SecurityRemoteDatasource::getProfile()
{
    const QString path = ApiRoutes::profile();
    HttpResponse response = co_await m_client.get(path);
    co_return security_answers::profile(security_answers::unwrappedObject(response.data));
}

// All five members are sent each time, so a caller must pass the current value of those it does
// not change; an empty string is sent as such.
QCoro::Task<UserProfileInfo> SecurityRemoteDatasource::updateProfile(
    QString avatarUrl, QString bio, QString locale, QString phone, QString timezone)
{
    OrderedBody body = OrderedBody::object();
    // The insertion order below is the order on the wire and differs from the parameter order. Do
    // not rearrange these lines.
    body["avatarUrl"] = avatarUrl.toStdString();
    body["locale"] = locale.toStdString();
    body["timezone"] = timezone.toStdString();
    body["phone"] = phone.toStdString();
    body["bio"] = bio.toStdString();
    const QString path = ApiRoutes::profile();
    RequestBody request = orderedJsonBody(body);
    HttpResponse response = co_await m_client.put(path, std::move(request));
    // The returned profile is read from the service's answer, not echoed from the arguments.
    co_return security_answers::profile(security_answers::unwrappedObject(response.data));
}

QCoro::Task<> SecurityRemoteDatasource::changePassword(QString currentPassword, QString newPassword)
{
    const QJsonObject body { { QStringLiteral("currentPassword"), currentPassword },
        { QStringLiteral("newPassword"), newPassword } };
    // A 401 here answers the current password, not the session: renewing the token and
    // sending the passwords a second time would be wrong, and so would ending the session.
    RequestOptions options;
    // The marker applies to this request alone, as the options are built anew for each call.
    options.extras.insert(request_extras::noRefreshOn401, true);
    const QString path = ApiRoutes::currentUserPassword();
    RequestBody request = RequestBody::json(body);
    QCoro::Task<HttpResponse> exchange = m_client.post(path, std::move(request), QueryParams(), std::move(options));
    co_await std::move(exchange);
}

// An answer without a usable `enabled` member reads as not enabled.
QCoro::Task<bool> SecurityRemoteDatasource::isMfaEnabled()
{
    const QString path = ApiRoutes::mfaStatus();
    HttpResponse response = co_await m_client.get(path);
    co_return security_answers::mfaEnabled(security_answers::unwrappedObject(response.data));
}

// Starts the enrolment; the code is sent afterwards through confirmMfaEnrollment.
QCoro::Task<MfaEnrollment> SecurityRemoteDatasource::beginMfaEnrollment()
{
    const QString path = ApiRoutes::mfaEnroll();
    HttpResponse response = co_await m_client.post(path);
    co_return security_answers::enrollment(security_answers::unwrappedObject(response.data));
}

// The answer's content is ignored; a failure reported by the client arrives as an exception.
QCoro::Task<> SecurityRemoteDatasource::confirmMfaEnrollment(QString code)
{
    const QJsonObject body { { QStringLiteral("code"), code } };
    const QString path = ApiRoutes::mfaVerify();
    RequestBody request = RequestBody::json(body);
    co_await m_client.post(path, std::move(request));
}

QCoro::Task<> SecurityRemoteDatasource::disableMfa()
{
    const QString path = ApiRoutes::mfa();
    co_await m_client.del(path);
}

// Reads from the same path that regenerateRecoveryCodes posts to; only the method tells a harmless
// look from creating new codes.
QCoro::Task<RecoveryCodesStatus> SecurityRemoteDatasource::recoveryCodesStatus()
{
    const QString path = ApiRoutes::mfaRecoveryCodes();
    HttpResponse response = co_await m_client.get(path);
    co_return security_answers::recoveryStatus(security_answers::unwrappedObject(response.data));
}

// An answer without a `codes` array gives an empty list, not a failure.
QCoro::Task<QStringList> SecurityRemoteDatasource::regenerateRecoveryCodes()
{
    const QString path = ApiRoutes::mfaRecoveryCodes();
    HttpResponse response = co_await m_client.post(path);
    co_return security_answers::recoveryCodes(security_answers::unwrappedObject(response.data));
}

QCoro::Task<QList<ActiveSession>> SecurityRemoteDatasource::listSessions()
{
    const QString path = ApiRoutes::sessions();
    HttpResponse response = co_await m_client.get(path);
    // The body goes in as received: unwrappedObject would turn a bare array into an empty object
    // and lose the whole list.
    co_return security_answers::sessions(response.data);
}

// The id selects a single session's path; revokeOtherSessions sends the same method to the
// collection path instead.
QCoro::Task<> SecurityRemoteDatasource::revokeSession(QString id)
{
    const QString path = ApiRoutes::session(id);
    co_await m_client.del(path);
}

QCoro::Task<int> SecurityRemoteDatasource::revokeOtherSessions()
{
    const QString path = ApiRoutes::sessions();
    HttpResponse response = co_await m_client.del(path);
    // An answer without `revoked` counts as 0 although the request succeeded, so 0 does not prove
    // that nothing was ended.
    co_return security_answers::revokedCount(security_answers::unwrappedObject(response.data));
}

} // namespace korvane
