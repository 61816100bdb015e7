#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace korvane::detail {

// One backend call of the secure store, raced against its time limit. Settles once:
// with the call's outcome, or with the expiry of the limit, whichever comes first. A
// call that expired goes on alone and is counted as overrunning until it ends.
class SecureStoreCall : public QObject {
    Q_OBJECT
public:
    explicit SecureStoreCall(std::shared_ptr<int> overrunning);

    void startTimer(std::chrono::milliseconds limit);
    void finish(std::optional<QString> value, std::exception_ptr error);

    bool isSettled() const { return m_finished || m_expired; }
    bool hasExpired() const { return m_expired; }
    const std::optional<QString>& value() const { return m_value; }
    std::exception_ptr error() const { return m_error; }

Q_SIGNALS:
    void settled();

private:
    void expire();

    std::shared_ptr<int> m_overrunning;
    QTimer m_timer;
    std::optional<QString> m_value;
    std::exception_ptr m_error;
    bool m_finished = false;
    bool m_expired = false;
};

// Awaits the backend's work and hands its outcome to the call. Holds only shared state,
// so it may outlive the caller that stopped waiting for it.
QCoro::Task<> runSecureStoreCall(std::shared_ptr<SecureStoreCall> call, QCoro::Task<std::optional<QString>> work);

} // namespace korvane::detail
