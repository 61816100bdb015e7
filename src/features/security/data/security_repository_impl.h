/*
 * Declares the repository implementation that lets callers depend on the SecurityRepository
 * interface while the work is done by a data source supplied from outside.
 */
#pragma once

#include "features/security/domain/security_repository.h"

namespace korvane {

// A forward declaration is enough, as only a reference is held; the full header is needed in the
// source file alone.
class SecurityRemoteDatasource;

// Forwards every call to the remote data source and lets every error pass unchanged.
class SecurityRepositoryImpl final : public SecurityRepository {
public:
    explicit SecurityRepositoryImpl(SecurityRemoteDatasource& remote)
        : m_remote(remote)
    {
    }

    QCoro::Task<UserProfileInfo> getProfile() override;
    QCoro::Task<UserProfileInfo> updateProfile(
        QString avatarUrl, QString bio, QString locale, QString phone, QString timezone) override;
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword) override;
    QCoro::Task<bool> isMfaEnabled() override;
    QCoro::Task<MfaEnrollment> beginMfaEnrollment() override;
    QCoro::Task<> confirmMfaEnrollment(QString code) override;
    QCoro::Task<> disableMfa() override;
    QCoro::Task<RecoveryCodesStatus> recoveryCodesStatus() override;
    QCoro::Task<QStringList> regenerateRecoveryCodes() override;
    QCoro::Task<QList<ActiveSession>> listSessions() override;
    QCoro::Task<> revokeSession(QString id) override;
    QCoro::Task<int> revokeOtherSessions() override;

private:
    // Not owned: the data source must outlive this object and the tasks obtained through it.
    SecurityRemoteDatasource& m_remote;
};

} // namespace korvane
