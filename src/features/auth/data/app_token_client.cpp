/*
 * Sends the three app token requests through the HTTP client and turns the answers into typed
 * results. Only the exchange translates HTTP failures into its own exceptions, which lets a caller
 * tell a refused token from a policy refusal or an outage. Creation and revocation let the
 * client's failures through unchanged.
 */
#include "features/auth/data/app_token_client.h"

#include "features/auth/data/auth_flow_exception.h"
#include "features/auth/data/auth_response_reader.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonDocument>

namespace korvane {

namespace {

const QString kAccessPolicyDenied = QStringLiteral("access_policy_denied");
const QString kMfaEnrollmentRequired = QStringLiteral("mfa_enrollment_required");

// The exchange's own error for a failure of the HTTP client.
[[noreturn]] void throwExchangeError(const HttpClientError& error)
{
    if (error.status == 401)
        throw AppTokenRejectedException();
    if (error.status == 403) {
        // A body that is not JSON gives a null document, whose object is empty, so the lookups
        // below need no guard.
        const QJsonDocument document = QJsonDocument::fromJson(error.body);
        const QJsonObject body = document.object();
        const QJsonValue code = body.value(QLatin1String("error"));
        // Only these two codes count as a policy refusal; a 403 with another code falls through
        // and is reported as unavailable with status 403.
        if (document.isObject() && (code == kAccessPolicyDenied || code == kMfaEnrollmentRequired)) {
            const QJsonValue message = body.value(QLatin1String("message"));
            throw AppTokenPolicyDeniedException(code.toString(),
                message.isString() ? message.toString() : QStringLiteral("Echange App Token refuse par la politique d'acces"));
        }
    }
    // A status of 0 or less means no answer came, so none is passed on; a 503 is kept as 503.
    throw AppTokenExchangeUnavailableException(error.status > 0 ? std::optional<int>(error.status) : std::nullopt);
}

} // namespace

QCoro::Task<CreatedAppToken> AppTokenClient::create(QString deviceName)
{
    const QJsonObject body{{QStringLiteral("deviceName"), deviceName}};
    const QString path = ApiRoutes::appTokens();
    RequestBody request = RequestBody::json(body);
    HttpResponse response = co_await m_client.post(path, std::move(request));
    co_return CreatedAppToken::fromJson(unwrapAuthAnswer(response, "Reponse vide a la creation de l'App Token"));
}

QCoro::Task<WorkspaceAccessToken> AppTokenClient::exchange(QString appToken)
{
    const QJsonObject body{{QStringLiteral("app_token"), appToken}};
    // Declared outside the try so that the answer is read after it, and reading errors are not
    // taken for HTTP failures.
    HttpResponse response;
    try {
        const QString path = ApiRoutes::appTokenExchange();
        RequestBody request = RequestBody::json(body);
        response = co_await m_client.post(path, std::move(request));
    } catch (const Failure& failure) {
        const auto httpError = std::dynamic_pointer_cast<const HttpClientError>(failure.cause());
        if (!httpError)
            throw;
        throwExchangeError(*httpError);
    }
    // Checked before the reader so that a blank answer counts as an unavailable exchange, without
    // a status.
    if (response.body.trimmed().isEmpty())
        throw AppTokenExchangeUnavailableException();
    co_return WorkspaceAccessToken::fromJson(unwrapAuthAnswer(response, "Reponse vide de l'echange App Token"));
}

QCoro::Task<void> AppTokenClient::revoke(QString appTokenId)
{
    const QString path = ApiRoutes::appToken(appTokenId);
    co_await m_client.del(path);
}

} // namespace korvane
