#pragma once

#include <QString>

#include <stdexcept>

namespace korvane {

// A failure of the credential store. Its text names the key, never the value.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The credential store did not answer within its time limit, or an earlier call of it
// is still unanswered. Unlike other errors, it says nothing about whether a key exists.
class SecureStoreUnavailableError : public SecureStoreError {
public:
    using SecureStoreError::SecureStoreError;
};

} // namespace korvane
