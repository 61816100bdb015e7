#pragma once

#include "core/common/state_holder.h"
#include "features/security/application/sessions_state.h"

#include <QCoroTask>
#include <optional>

namespace korvane {

class SecurityRepository;

// The sessions section's holder. While a revocation runs the view keeps every revoke
// button disabled; the holder itself does not refuse a second call.
class SessionsCubit : public StateHolder<SessionsState> {
    Q_OBJECT
public:
    struct RevokeOthersResult {
        std::optional<Failure> failure;
        // Sessions the service ended; 0 on failure.
        int revoked = 0;
    };

    explicit SessionsCubit(SecurityRepository& repository, QObject* parent = nullptr);

    QCoro::Task<> load();
    // None on success, after the list was read again.
    QCoro::Task<std::optional<Failure>> revoke(QString id);
    QCoro::Task<RevokeOthersResult> revokeOthers();

private:
    void setRevoking(const std::optional<QString>& id);

    SecurityRepository& m_repository;
};

} // namespace korvane
