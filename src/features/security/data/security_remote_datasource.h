#pragma once

#include "features/security/domain/active_session.h"
#include "features/security/domain/mfa_enrollment.h"
#include "features/security/domain/recovery_codes_status.h"
#include "features/security/domain/user_profile_info.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace korvane {

class HttpClient;

// The account security endpoints, through the application's HTTP client. Errors of the
// client arrive as the Failure family; an answer whose count is not a number fails with
// json::JsonFormatError. Request bodies carry passwords and codes: nothing here logs them.
class SecurityRemoteDatasource {
public:
    explicit SecurityRemoteDatasource(HttpClient& client)
        : m_client(client)
    {
    }

    QCoro::Task<UserProfileInfo> getProfile();
    QCoro::Task<UserProfileInfo> updateProfile(
        QString avatarUrl, QString bio, QString locale, QString phone, QString timezone);
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<bool> isMfaEnabled();
    QCoro::Task<MfaEnrollment> beginMfaEnrollment();
    QCoro::Task<> confirmMfaEnrollment(QString code);
    QCoro::Task<> disableMfa();
    QCoro::Task<RecoveryCodesStatus> recoveryCodesStatus();
    QCoro::Task<QStringList> regenerateRecoveryCodes();
    QCoro::Task<QList<ActiveSession>> listSessions();
    QCoro::Task<> revokeSession(QString id);
    QCoro::Task<int> revokeOtherSessions();

private:
    HttpClient& m_client;
};

} // namespace korvane
