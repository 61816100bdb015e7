#pragma once

#include "core/common/state_holder.h"
#include "features/security/application/mfa_state.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvane {

class SecurityRepository;

// The second-factor section's holder. While `busy` the view keeps every button that
// starts a request disabled; the holder itself does not refuse a second call.
class MfaCubit : public StateHolder<MfaState> {
    Q_OBJECT
public:
    explicit MfaCubit(SecurityRepository& repository, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<std::optional<Failure>> beginEnrollment();
    // True when the service accepted the code.
    QCoro::Task<bool> confirm(QString code);
    void cancelEnrollment();
    QCoro::Task<std::optional<Failure>> disable();
    QCoro::Task<std::optional<Failure>> regenerateRecoveryCodes();
    void acknowledgeRecoveryCodes();

private:
    // Publishes a change of the ready state; nothing outside it.
    void updateReady(const std::function<void(MfaReady&)>& change);
    QCoro::Task<> refreshRecoveryStatus();
    // Throws the repository's Failure; logs and swallows any other error.
    QCoro::Task<> issueRecoveryCodes();

    SecurityRepository& m_repository;
};

} // namespace korvane
