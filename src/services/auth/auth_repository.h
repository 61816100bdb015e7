#pragma once

#include "services/auth/auth_user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace korvane {

// The session: sign-in, restore, new access tokens for the HTTP client, sign-out.
// Errors arrive as the Failure family.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<AuthUser> login(QString email, QString password, std::optional<QString> mfaCode) = 0;
    // The user of the stored session, or nullopt when there is no usable session.
    virtual QCoro::Task<std::optional<AuthUser>> restoreSession() = 0;
    // A new access token, already stored.
    virtual QCoro::Task<QString> refreshAccessToken() = 0;
    virtual QCoro::Task<void> logout() = 0;
};

} // namespace korvane
