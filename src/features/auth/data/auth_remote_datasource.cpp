/*
 * Sends the session requests and turns their answers into DTOs. Sign-in, refresh and profile share
 * one pattern: post or get, unwrap the answer, then parse it, with errors left to the caller.
 * Sign-out differs, as it swallows HTTP failures and reports them through its result. The password
 * reset request reads nothing from its answer.
 */
#include "features/auth/data/auth_remote_datasource.h"

#include "features/auth/data/auth_log.h"
#include "features/auth/data/auth_response_reader.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

namespace korvane {

namespace {

constexpr const char* kEmptyAnswer = "Reponse vide d'auth-service";

// True when the failure came out of the HTTP client (a transport error or an error
// status), as opposed to an error of our own.
bool isHttpFailure(const Failure& failure)
{
    // The cast also gives null when the failure has no cause, so such a failure counts as our own.
    return std::dynamic_pointer_cast<const HttpClientError>(failure.cause()) != nullptr;
}

} // namespace

QCoro::Task<LoginResponseDto> AuthRemoteDatasource::login(QString email, QString password, std::optional<QString> mfaCode)
{
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    // An empty code is treated like no code, so the member is left out instead of sent blank.
    if (mfaCode && !mfaCode->isEmpty())
        body.insert(QStringLiteral("mfaCode"), *mfaCode);
    const QString path = ApiRoutes::login();
    RequestBody request = RequestBody::json(body);
    HttpResponse response = co_await m_client.post(path, std::move(request));
    co_return LoginResponseDto::fromJson(unwrapAuthAnswer(response, kEmptyAnswer));
}

QCoro::Task<LoginResponseDto> AuthRemoteDatasource::refresh(QString refreshToken)
{
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    const QString path = ApiRoutes::tokenRefresh();
    RequestBody request = RequestBody::json(body);
    HttpResponse response = co_await m_client.post(path, std::move(request));
    co_return LoginResponseDto::fromJson(unwrapAuthAnswer(response, kEmptyAnswer));
}

QCoro::Task<AuthUserDto> AuthRemoteDatasource::me()
{
    const QString path = ApiRoutes::currentUser();
    HttpResponse response = co_await m_client.get(path);
    co_return AuthUserDto::fromJson(unwrapAuthAnswer(response, kEmptyAnswer));
}

QCoro::Task<bool> AuthRemoteDatasource::logout(std::optional<QString> refreshToken)
{
    // Without a refresh token the request still goes out, with an empty JSON object.
    QJsonObject body;
    if (refreshToken)
        body.insert(QStringLiteral("refresh_token"), *refreshToken);
    try {
        const QString path = ApiRoutes::logout();
        RequestBody request = RequestBody::json(body);
        // The answer is not read, so a success with an empty body still counts as signed out.
        co_await m_client.post(path, std::move(request));
        co_return true;
    } catch (const Failure& failure) {
        // Our own failures go on to the caller, and exceptions outside the Failure family are not
        // caught here at all.
        if (!isHttpFailure(failure))
            throw;
        // Logs only the kind of failure, which keeps the service's text out of the log.
        qCWarning(lcAuth) << "Echec logout distant (best-effort)" << Failure::kindName(failure.kind());
    }
    co_return false;
}

QCoro::Task<void> AuthRemoteDatasource::requestPasswordReset(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    const QString path = ApiRoutes::forgotPassword();
    RequestBody request = RequestBody::json(body);
    // Returning normally means only that the request did not fail; the answer's content is
    // ignored.
    co_await m_client.post(path, std::move(request));
}

} // namespace korvane
