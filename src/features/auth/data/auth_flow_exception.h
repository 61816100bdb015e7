#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace korvane {

// Errors of the device app-token exchange. Text form: the type name, ": " and the
// message.
class AuthFlowException : public std::exception {
public:
    const QString& message() const { return m_message; }
    virtual const char* typeName() const = 0;
    QString toString() const { return QLatin1String(typeName()) + QStringLiteral(": ") + m_message; }
    const char* what() const noexcept override;

protected:
    explicit AuthFlowException(QString message) : m_message(std::move(message)) {}

private:
    QString m_message;
    mutable std::string m_what;
};

// The service refused the app token (HTTP 401).
class AppTokenRejectedException : public AuthFlowException {
public:
    AppTokenRejectedException() : AuthFlowException(QStringLiteral("App Token refuse par identity-service")) {}
    const char* typeName() const override { return "AppTokenRejectedException"; }
};

// The organization's access policy refused the exchange; `error` is the policy code.
class AppTokenPolicyDeniedException : public AuthFlowException {
public:
    AppTokenPolicyDeniedException(QString error, QString message)
        : AuthFlowException(std::move(message)), m_error(std::move(error)) {}
    const QString& error() const { return m_error; }
    const char* typeName() const override { return "AppTokenPolicyDeniedException"; }

private:
    QString m_error;
};

// Any other failure of the exchange; the status when there was an answer.
class AppTokenExchangeUnavailableException : public AuthFlowException {
public:
    explicit AppTokenExchangeUnavailableException(std::optional<int> statusCode = std::nullopt)
        : AuthFlowException(QStringLiteral("Echange App Token momentanement indisponible")), m_statusCode(statusCode) {}
    std::optional<int> statusCode() const { return m_statusCode; }
    const char* typeName() const override { return "AppTokenExchangeUnavailableException"; }

private:
    std::optional<int> m_statusCode;
};

} // namespace korvane
