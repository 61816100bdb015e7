#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// Texts kept in the user's credential store under the application's own keys. Every
// operation goes through the process-wide gate (synchronizedSecureStore), so operations
// of every caller run one at a time in the order asked. Log lines name keys, never values.
//
// Each backend call has a time limit: a credential store that hangs (the desktop's
// secrets service not answering) fails the call with SecureStoreUnavailableError once
// the limit has passed, and while such a call is still running every further call fails
// at once with the same error, so callers never queue behind a store that is not there.
// The store must outlive its calls, including those whose callers stopped waiting.
class SecureStore {
public:
    // Below the message bus's own 25 s, with room for an unlock prompt of the desktop.
    static constexpr std::chrono::milliseconds defaultCallTimeLimit { 10'000 };

    virtual ~SecureStore() = default;

    // Zero or less: no limit.
    void setCallTimeLimit(std::chrono::milliseconds limit) { m_callTimeLimit = limit; }

    // The stored text, or none when absent. An error is logged and yields none, except
    // SecureStoreUnavailableError, which is logged and rethrown: a store that did not
    // answer says nothing about the key.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the text. An error is logged and rethrown (SecureStoreError).
    QCoro::Task<> write(QString key, QString value);
    // Removes the key. An error is logged and swallowed.
    QCoro::Task<> deleteKey(QString key);
    // Removes every key this application stored. An error is logged and swallowed.
    QCoro::Task<> deleteAll();

protected:
    // The backend's operations, called inside the gate; errors are thrown as
    // SecureStoreError. Parameters are taken by value: they outlive the suspensions.
    virtual QCoro::Task<std::optional<QString>> readEntry(QString key) = 0;
    virtual QCoro::Task<> writeEntry(QString key, QString value) = 0;
    virtual QCoro::Task<> deleteEntry(QString key) = 0;
    virtual QCoro::Task<> deleteAllEntries() = 0;

private:
    using BackendCall = std::function<QCoro::Task<std::optional<QString>>()>;

    // Runs one backend call inside the gate and within the time limit.
    QCoro::Task<std::optional<QString>> guarded(QString operation, BackendCall call);
    QCoro::Task<std::optional<QString>> withinTimeLimit(QString operation, BackendCall call);

    std::chrono::milliseconds m_callTimeLimit = defaultCallTimeLimit;
    // Calls that overran their limit and have not ended yet.
    std::shared_ptr<int> m_overrunning = std::make_shared<int>(0);
};

} // namespace korvane
