#include "features/auth/data/auth_repository_impl.h"

#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "core/storage/secure_token_storage.h"
#include "features/auth/data/app_token_client.h"
#include "features/auth/data/auth_flow_exception.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "platform_adapter/secure_store_error.h"
#include "services/auth/access_token_claims.h"
#include "shared_models/error_cause.h"
#include "shared_models/invalid_auth_answer_cause.h"
#include "shared_models/secure_store_unavailable_cause.h"

namespace korvane {

namespace {

bool nonEmpty(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// The kind of a caught failure, or nullopt when the error is not a Failure.
std::optional<FailureKind> failureKindOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.kind();
    } catch (...) {
        return std::nullopt;
    }
}

// The text of the error behind a sign-in or refresh failure; a flow error names its type.
std::shared_ptr<const FailureCause> errorCauseOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthFlowException& flow) {
        return std::make_shared<ErrorCause>(flow.toString());
    } catch (const std::exception& other) {
        return std::make_shared<ErrorCause>(QString::fromUtf8(other.what()));
    } catch (...) {
        return std::make_shared<ErrorCause>(QStringLiteral("Erreur inattendue"));
    }
}

// What was wrong with an answer that could not be read, or nullopt for any other error.
std::optional<QString> malformedAnswerOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const json::JsonFormatError& malformed) {
        return malformed.message();
    } catch (...) {
        return std::nullopt;
    }
}

FailureDetails causedBy(std::exception_ptr error) { return FailureDetails{errorCauseOf(error), std::nullopt}; }

// An operation that resumes after the repository has gone stops here, before touching
// it; whoever awaited it is gone too in practice.
void ensureAlive(const LifetimeGuard::Watch& alive)
{
    if (!alive)
        throw UnknownFailure(QStringLiteral("Operation de session abandonnee : le service n'existe plus"));
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(AuthRemoteDatasource& remote, SecureTokenStorage& storage,
                                       AppTokenClient& appTokens, DeviceNameFunction deviceName, const Clock& clock)
    : m_remote(remote), m_storage(storage), m_appTokens(appTokens), m_deviceName(std::move(deviceName)), m_clock(clock)
{
}

QCoro::Task<AuthUser> AuthRepositoryImpl::login(QString email, QString password, std::optional<QString> mfaCode)
{
    std::exception_ptr error;
    try {
        AuthUser user = co_await doLogin(std::move(email), std::move(password), std::move(mfaCode));
        co_return user;
    } catch (const Failure&) {
        throw;
    } catch (const json::JsonFormatError& malformed) {
        // Says nothing about the email or the password: the service answered what no
        // client can use, such as a token holding a line break.
        throw invalidAuthAnswerFailure(malformed.message());
    } catch (...) {
        error = std::current_exception();
    }
    throw AuthFailure(QStringLiteral("Echec de connexion. Veuillez reessayer."), std::nullopt, causedBy(error));
}

QCoro::Task<AuthUser> AuthRepositoryImpl::doLogin(QString email, QString password, std::optional<QString> mfaCode)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    LoginResponseDto answer = co_await m_remote.login(std::move(email), std::move(password), std::move(mfaCode));
    ensureAlive(alive);
    const std::optional<QDateTime> expiry = answer.accessTokenExpiry(m_clock);
    co_await m_storage.save(answer.accessToken, expiry, answer.refreshToken);
    ensureAlive(alive);
    co_await registerAppToken();
    co_return access_token::withTierFromToken(answer.user.toDomain(), answer.accessToken);
}

QCoro::Task<void> AuthRepositoryImpl::registerAppToken()
{
    // Best effort: without an app token the session lives on its refresh token.
    try {
        const LifetimeGuard::Watch alive = m_guard.watch();
        const QString deviceName = m_deviceName();
        CreatedAppToken created = co_await m_appTokens.create(deviceName);
        ensureAlive(alive);
        co_await m_storage.saveAppToken(created.id, created.token);
    } catch (...) {
    }
}

// A credential store that does not answer leaves the stored session unknown: that is a
// failure to show, not "no session", which would send the user to sign in again.
QCoro::Task<std::optional<AuthUser>> AuthRepositoryImpl::restoreSession()
{
    try {
        std::optional<AuthUser> user = co_await doRestoreSession();
        co_return user;
    } catch (const SecureStoreUnavailableError& unavailable) {
        throw secureStoreUnavailableFailure(unavailable.text());
    }
}

QCoro::Task<std::optional<AuthUser>> AuthRepositoryImpl::doRestoreSession()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> appToken = co_await m_storage.readAppToken();
    ensureAlive(alive);
    if (nonEmpty(appToken)) {
        std::optional<AuthUser> viaAppToken = co_await restoreViaAppToken(*appToken);
        co_return viaAppToken;
    }

    std::optional<QString> refreshToken = co_await m_storage.readRefreshToken();
    ensureAlive(alive);
    if (!refreshToken)
        co_return std::nullopt;

    std::optional<QString> accessToken = co_await m_storage.readAccessToken();
    ensureAlive(alive);
    if (nonEmpty(accessToken)) {
        try {
            AuthUserDto profile = co_await m_remote.me();
            co_return access_token::withTierFromToken(profile.toDomain(), accessToken);
        } catch (...) {
            // Any failure of the profile moves on to a refresh.
        }
        ensureAlive(alive);
    }

    std::exception_ptr error;
    try {
        LoginResponseDto answer = co_await refreshShared();
        co_return access_token::withTierFromToken(answer.user.toDomain(), answer.accessToken);
    } catch (...) {
        error = std::current_exception();
    }

    ensureAlive(alive);
    const std::optional<FailureKind> kind = failureKindOf(error);
    if (!kind)
        co_return std::nullopt; // keep the stored session: the error says nothing about it
    if (*kind == FailureKind::Auth) {
        co_await m_storage.clear();
        co_return std::nullopt;
    }
    std::optional<AuthUser> fromClaims = access_token::userFromClaims(accessToken);
    if (!fromClaims)
        std::rethrow_exception(error);
    co_return fromClaims;
}

QCoro::Task<std::optional<AuthUser>> AuthRepositoryImpl::restoreViaAppToken(QString appToken)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    QString newToken;
    try {
        newToken = co_await exchangeShared(std::move(appToken));
    } catch (...) {
        error = std::current_exception();
    }
    ensureAlive(alive);

    if (!error) {
        try {
            AuthUserDto profile = co_await m_remote.me();
            co_return access_token::withTierFromToken(profile.toDomain(), newToken);
        } catch (...) {
            // The session is good; only the profile is missing.
        }
        co_return access_token::userFromClaims(newToken);
    }

    const std::optional<FailureKind> kind = failureKindOf(error);
    if (kind == FailureKind::Auth)
        co_return std::nullopt; // the app token was refused and the session cleared
    if (!kind || *kind == FailureKind::Forbidden)
        std::rethrow_exception(error);
    std::optional<QString> storedAccessToken = co_await m_storage.readAccessToken();
    std::optional<AuthUser> fromClaims = access_token::userFromClaims(storedAccessToken);
    if (!fromClaims)
        std::rethrow_exception(error);
    co_return fromClaims;
}

QCoro::Task<QString> AuthRepositoryImpl::refreshAccessToken()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> appToken = co_await m_storage.readAppToken();
    ensureAlive(alive);
    if (nonEmpty(appToken)) {
        QString exchanged = co_await exchangeShared(*appToken);
        co_return exchanged;
    }

    std::exception_ptr error;
    try {
        LoginResponseDto answer = co_await refreshShared();
        co_return answer.accessToken;
    } catch (...) {
        error = std::current_exception();
    }
    ensureAlive(alive);
    const std::optional<FailureKind> kind = failureKindOf(error);
    if (kind == FailureKind::Auth)
        co_await m_storage.clear();
    if (kind)
        std::rethrow_exception(error);
    if (const std::optional<QString> malformed = malformedAnswerOf(error))
        throw invalidAuthAnswerFailure(*malformed);
    throw UnknownFailure(QStringLiteral("Echec du refresh de l'access token"), causedBy(error));
}

QCoro::Task<void> AuthRepositoryImpl::logout()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    try {
        std::optional<QString> appTokenId = co_await m_storage.readAppTokenId();
        ensureAlive(alive);
        if (nonEmpty(appTokenId)) {
            try {
                co_await m_appTokens.revoke(*appTokenId);
            } catch (...) {
                // The service forgets unused device tokens on its own; sign-out goes on.
            }
            ensureAlive(alive);
        }
        std::optional<QString> refreshToken = co_await m_storage.readRefreshToken();
        ensureAlive(alive);
        co_await m_remote.logout(refreshToken);
    } catch (...) {
        error = std::current_exception();
    }
    ensureAlive(alive);
    co_await m_storage.clear();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<QString> AuthRepositoryImpl::doExchange(QString appToken)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    WorkspaceAccessToken answer;
    try {
        answer = co_await m_appTokens.exchange(std::move(appToken));
    } catch (...) {
        error = std::current_exception();
    }
    ensureAlive(alive);
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppTokenRejectedException&) {
            // handled below: clearing needs a suspension, which a handler cannot hold
        } catch (const AppTokenPolicyDeniedException& denied) {
            throw ForbiddenFailure(denied.message(), denied.error(), causedBy(error));
        } catch (const AppTokenExchangeUnavailableException&) {
            throw NetworkFailure(QStringLiteral("Echange App Token momentanement indisponible"), causedBy(error));
        }
        co_await m_storage.clear();
        throw AuthFailure(QStringLiteral("Session de l'appareil revoquee. Veuillez vous reconnecter."), std::nullopt,
                          causedBy(error));
    }

    std::optional<QDateTime> expiry;
    if (answer.expiresIn >= 1)
        expiry = m_clock.nowUtc().addSecs(answer.expiresIn);
    co_await m_storage.saveAccessToken(answer.accessToken, expiry);
    co_return answer.accessToken;
}

QCoro::Task<LoginResponseDto> AuthRepositoryImpl::doRefresh()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> refreshToken = co_await m_storage.readRefreshToken();
    ensureAlive(alive);
    if (!refreshToken) {
        // An absent value can also mean an unreadable store: keep the session.
        throw NetworkFailure(QStringLiteral("Refresh token illisible depuis le stockage securise (absence non confirmee)"));
    }
    LoginResponseDto answer = co_await m_remote.refresh(*refreshToken);
    ensureAlive(alive);
    const std::optional<QDateTime> expiry = answer.accessTokenExpiry(m_clock);
    co_await m_storage.save(answer.accessToken, expiry, answer.refreshToken);
    co_return answer;
}

QCoro::Task<QString> AuthRepositoryImpl::exchangeShared(QString appToken)
{
    // A caller that finds a flight running shares it; its own app token is not used.
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such
    // temporaries twice.
    SingleFlight<QString>::Start start = [this, appToken] { return doExchange(appToken); };
    QString token = co_await m_exchangeFlight.run(std::move(start));
    co_return token;
}

QCoro::Task<LoginResponseDto> AuthRepositoryImpl::refreshShared()
{
    SingleFlight<LoginResponseDto>::Start start = [this] { return doRefresh(); };
    LoginResponseDto answer = co_await m_refreshFlight.run(std::move(start));
    co_return answer;
}

} // namespace korvane
