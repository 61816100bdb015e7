#pragma once

#include "features/auth/data/auth_user_dto.h"
#include "features/auth/data/login_response_dto.h"
#include "features/auth/domain/password_reset_requester.h"

#include <QCoroTask>
#include <optional>

namespace korvane {

class HttpClient;

// The authentication endpoints. Service errors arrive as the Failure family (401 an
// AuthFailure, 403 a ForbiddenFailure, each with the service's code); a malformed or
// empty answer raises json::JsonFormatError.
class AuthRemoteDatasource : public PasswordResetRequester {
public:
    explicit AuthRemoteDatasource(HttpClient& client) : m_client(client) {}

    // Sends `mfaCode` only when it is given and not empty.
    QCoro::Task<LoginResponseDto> login(QString email, QString password, std::optional<QString> mfaCode);
    QCoro::Task<LoginResponseDto> refresh(QString refreshToken);
    QCoro::Task<AuthUserDto> me();
    // Best effort: a transport error or an error status is logged and dropped, and the
    // answer is false; true when the service accepted the sign-out.
    QCoro::Task<bool> logout(std::optional<QString> refreshToken);
    QCoro::Task<void> requestPasswordReset(QString email) override;

private:
    HttpClient& m_client;
};

} // namespace korvane
