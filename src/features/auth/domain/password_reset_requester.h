#pragma once

#include <QCoroTask>
#include <QString>

namespace korvane {

// What the forgot-password dialog needs of the service: one request, no session.
class PasswordResetRequester {
public:
    virtual ~PasswordResetRequester() = default;
    // Asks the service to send a reset link to the address; throws a Failure when the
    // request fails.
    virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
};

} // namespace korvane
