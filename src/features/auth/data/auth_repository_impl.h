#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/single_flight.h"
#include "features/auth/data/device_name.h"
#include "features/auth/data/login_response_dto.h"
#include "services/auth/auth_repository.h"

namespace korvane {

class AppTokenClient;
class AuthRemoteDatasource;
class Clock;
class SecureTokenStorage;

// The session over the token storage. While a device app token is stored, every new
// access token comes from exchanging it; the refresh token serves only sessions whose
// app-token registration failed, and sign-out. Exchange and refresh are single-flight:
// concurrent callers share one request and its outcome. An operation that resumes after
// the repository is gone ends with an error before touching it.
class AuthRepositoryImpl final : public AuthRepository {
public:
    AuthRepositoryImpl(AuthRemoteDatasource& remote, SecureTokenStorage& storage, AppTokenClient& appTokens,
                       DeviceNameFunction deviceName, const Clock& clock);

    QCoro::Task<AuthUser> login(QString email, QString password, std::optional<QString> mfaCode) override;
    QCoro::Task<std::optional<AuthUser>> restoreSession() override;
    QCoro::Task<QString> refreshAccessToken() override;
    QCoro::Task<void> logout() override;

private:
    QCoro::Task<AuthUser> doLogin(QString email, QString password, std::optional<QString> mfaCode);
    QCoro::Task<void> registerAppToken();
    QCoro::Task<std::optional<AuthUser>> doRestoreSession();
    QCoro::Task<std::optional<AuthUser>> restoreViaAppToken(QString appToken);
    QCoro::Task<QString> doExchange(QString appToken);
    QCoro::Task<LoginResponseDto> doRefresh();
    QCoro::Task<QString> exchangeShared(QString appToken);
    QCoro::Task<LoginResponseDto> refreshShared();

    AuthRemoteDatasource& m_remote;
    SecureTokenStorage& m_storage;
    AppTokenClient& m_appTokens;
    DeviceNameFunction m_deviceName;
    const Clock& m_clock;
    SingleFlight<QString> m_exchangeFlight;
    SingleFlight<LoginResponseDto> m_refreshFlight;
    LifetimeGuard m_guard;
};

} // namespace korvane
