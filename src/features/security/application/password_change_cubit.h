#pragma once

#include "core/common/state_holder.h"
#include "features/security/application/password_change_state.h"

#include <QCoroTask>

namespace korvane {

class Failure;
class SecurityRepository;

// Checks a password change on the client, sends it, and places a refusal of the service
// under the field it concerns. Passwords are never kept in the state or logged.
class PasswordChangeCubit : public StateHolder<PasswordChangeState> {
    Q_OBJECT
public:
    explicit PasswordChangeCubit(SecurityRepository& repository, QObject* parent = nullptr);

    // True when the service accepted the change. A call while one is under way returns
    // false at once and changes nothing.
    QCoro::Task<bool> submit(QString current, QString newPassword, QString confirmation);
    void clearErrors();

    static PasswordChangeState stateForFailure(const Failure& failure);

private:
    SecurityRepository& m_repository;
};

} // namespace korvane
