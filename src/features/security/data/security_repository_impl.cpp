/*
 * Connects the repository interface to the remote data source by handing each call straight on.
 * The methods are ordinary functions, not coroutines: they return the data source's own task, so
 * its result and its exceptions reach the awaiting caller without an extra coroutine in between.
 * Nothing is stored or converted here.
 */
#include "features/security/data/security_repository_impl.h"

#include "features/security/data/security_remote_datasource.h"

namespace korvane {

QCoro::Task<UserProfileInfo> SecurityRepositoryImpl::getProfile()
{
    return m_remote.getProfile();
}

// The five arguments share one type, so a swapped pair would compile; keep their order equal to
// the data source's.
QCoro::Task<UserProfileInfo> SecurityRepositoryImpl::updateProfile(
    QString avatarUrl, QString bio, QString locale, QString phone, QString timezone)
{
    return m_remote.updateProfile(
        std::move(avatarUrl), std::move(bio), std::move(locale), std::move(phone), std::move(timezone));
}

// Moving passes the passwords on without leaving another copy in this layer.
QCoro::Task<> SecurityRepositoryImpl::changePassword(QString currentPassword, QString newPassword)
{
    return m_remote.changePassword(std::move(currentPassword), std::move(newPassword));
}

QCoro::Task<bool> SecurityRepositoryImpl::isMfaEnabled()
{
    return m_remote.isMfaEnabled();
}

QCoro::Task<MfaEnrollment> SecurityRepositoryImpl::beginMfaEnrollment()
{
    return m_remote.beginMfaEnrollment();
}

QCoro::Task<> SecurityRepositoryImpl::confirmMfaEnrollment(QString code)
{
    return m_remote.confirmMfaEnrollment(std::move(code));
}

QCoro::Task<> SecurityRepositoryImpl::disableMfa()
{
    return m_remote.disableMfa();
}

QCoro::Task<RecoveryCodesStatus> SecurityRepositoryImpl::recoveryCodesStatus()
{
    return m_remote.recoveryCodesStatus();
}

QCoro::Task<QStringList> SecurityRepositoryImpl::regenerateRecoveryCodes()
{
    return m_remote.regenerateRecoveryCodes();
}

QCoro::Task<QList<ActiveSession>> SecurityRepositoryImpl::listSessions()
{
    return m_remote.listSessions();
}

// The moved id becomes the data source coroutine's own parameter, so it stays valid after this
// function has returned.
QCoro::Task<> SecurityRepositoryImpl::revokeSession(QString id)
{
    return m_remote.revokeSession(std::move(id));
}

QCoro::Task<int> SecurityRepositoryImpl::revokeOtherSessions()
{
    return m_remote.revokeOtherSessions();
}

} // namespace korvane
