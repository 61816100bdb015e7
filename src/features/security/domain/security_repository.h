#pragma once

#include "features/security/domain/active_session.h"
#include "features/security/domain/mfa_enrollment.h"
#include "features/security/domain/recovery_codes_status.h"
#include "features/security/domain/user_profile_info.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace korvane {

// The account security calls of the signed-in user. Errors of the service arrive as the
// Failure family; a malformed answer fails with an error of another kind, which callers
// turn into an UnknownFailure.
class SecurityRepository {
public:
    virtual ~SecurityRepository() = default;

    virtual QCoro::Task<UserProfileInfo> getProfile() = 0;
    // Each text is sent as given; an empty one as the empty string.
    virtual QCoro::Task<UserProfileInfo> updateProfile(
        QString avatarUrl, QString bio, QString locale, QString phone, QString timezone)
        = 0;
    // A 401 means a wrong current password: it never renews the session's token.
    virtual QCoro::Task<> changePassword(QString currentPassword, QString newPassword) = 0;

    virtual QCoro::Task<bool> isMfaEnabled() = 0;
    virtual QCoro::Task<MfaEnrollment> beginMfaEnrollment() = 0;
    virtual QCoro::Task<> confirmMfaEnrollment(QString code) = 0;
    virtual QCoro::Task<> disableMfa() = 0;
    virtual QCoro::Task<RecoveryCodesStatus> recoveryCodesStatus() = 0;
    virtual QCoro::Task<QStringList> regenerateRecoveryCodes() = 0;

    // In the service's order, without sessions that have no id.
    virtual QCoro::Task<QList<ActiveSession>> listSessions() = 0;
    virtual QCoro::Task<> revokeSession(QString id) = 0;
    // The number of sessions the service ended.
    virtual QCoro::Task<int> revokeOtherSessions() = 0;
};

} // namespace korvane
