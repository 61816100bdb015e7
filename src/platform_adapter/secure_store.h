#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace korvane {

// Texts kept in the user's credential store under the application's own keys. Every
// operation goes through the process-wide gate (synchronizedSecureStore), so operations
// of every caller run one at a time in the order asked. Log lines name keys, never values.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The stored text, or none when absent. An error is logged and yields none.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the text. An error is logged and rethrown (SecureStoreError).
    QCoro::Task<> write(QString key, QString value);
    // Removes the key. An error is logged and swallowed.
    QCoro::Task<> deleteKey(QString key);
    // Removes every key this application stored; true when all are gone. An error is
    // logged and answers false, so a wipe is never reported as done when it was not.
    QCoro::Task<bool> deleteAll();

protected:
    // The backend's operations, called inside the gate; errors are thrown as
    // SecureStoreError. Parameters are taken by value: they outlive the suspensions.
    virtual QCoro::Task<std::optional<QString>> readEntry(QString key) = 0;
    virtual QCoro::Task<> writeEntry(QString key, QString value) = 0;
    virtual QCoro::Task<> deleteEntry(QString key) = 0;
    virtual QCoro::Task<> deleteAllEntries() = 0;
};

} // namespace korvane
