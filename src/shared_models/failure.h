#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace korvane {

// The underlying error a failure was made from (for mapped HTTP errors, the HTTP
// client's error). Compared by identity, like any cause.
class FailureCause {
public:
    virtual ~FailureCause() = default;
    virtual QString describe() const = 0;
};

enum class FailureKind {
    Unknown,
    Validation,
    RateLimit,
    Conflict,
    PolicyBlocked,
    PayloadTooLarge,
    Gone,
    NotFound,
    Forbidden,
    Auth,
    Server,
    Network,
};

struct FailureDetails {
    std::shared_ptr<const FailureCause> cause;
    std::optional<QString> correlationId;
};

// The closed family of domain errors. Every kind is a subclass below so that callers
// can catch one kind; the data lives here so a caught Failure can be copied, compared
// by its property list and thrown again as its own kind with raise().
class Failure : public std::exception {
public:
    FailureKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::shared_ptr<const FailureCause>& cause() const { return m_details.cause; }
    const std::optional<QString>& correlationId() const { return m_details.correlationId; }
    // Set only for the kinds that carry a code.
    const std::optional<QString>& code() const { return m_code; }
    // RateLimitFailure only.
    const std::optional<qint64>& retryAfterSeconds() const { return m_retryAfterSeconds; }
    // ServerFailure only.
    const std::optional<int>& statusCode() const { return m_statusCode; }

    const char* what() const noexcept override { return m_what.c_str(); }
    bool operator==(const Failure& other) const;

    // Throws this failure again as its own subclass.
    [[noreturn]] void raise() const;

    static const char* kindName(FailureKind kind);

protected:
    Failure(FailureKind kind, QString message, FailureDetails details);

    std::optional<QString> m_code;
    std::optional<qint64> m_retryAfterSeconds;
    std::optional<int> m_statusCode;

private:
    FailureKind m_kind;
    QString m_message;
    FailureDetails m_details;
    std::string m_what;
};

class UnknownFailure : public Failure {
public:
    explicit UnknownFailure(QString message, FailureDetails details = {})
        : Failure(FailureKind::Unknown, std::move(message), std::move(details)) {}
};

class NotFoundFailure : public Failure {
public:
    explicit NotFoundFailure(QString message, FailureDetails details = {})
        : Failure(FailureKind::NotFound, std::move(message), std::move(details)) {}
};

class NetworkFailure : public Failure {
public:
    explicit NetworkFailure(QString message, FailureDetails details = {})
        : Failure(FailureKind::Network, std::move(message), std::move(details)) {}
};

class RateLimitFailure : public Failure {
public:
    explicit RateLimitFailure(QString message, std::optional<qint64> retryAfterSeconds = std::nullopt,
                              FailureDetails details = {})
        : Failure(FailureKind::RateLimit, std::move(message), std::move(details))
    {
        m_retryAfterSeconds = retryAfterSeconds;
    }
};

class ServerFailure : public Failure {
public:
    explicit ServerFailure(QString message, std::optional<int> statusCode = std::nullopt, FailureDetails details = {})
        : Failure(FailureKind::Server, std::move(message), std::move(details))
    {
        m_statusCode = statusCode;
    }
};

// The kinds that carry an optional error code.
template <FailureKind K>
class CodedFailure : public Failure {
public:
    explicit CodedFailure(QString message, std::optional<QString> code = std::nullopt, FailureDetails details = {})
        : Failure(K, std::move(message), std::move(details))
    {
        m_code = std::move(code);
    }
};

class ValidationFailure : public CodedFailure<FailureKind::Validation> {
    using CodedFailure::CodedFailure;
};
class ConflictFailure : public CodedFailure<FailureKind::Conflict> {
    using CodedFailure::CodedFailure;
};
class PolicyBlockedFailure : public CodedFailure<FailureKind::PolicyBlocked> {
    using CodedFailure::CodedFailure;
};
class PayloadTooLargeFailure : public CodedFailure<FailureKind::PayloadTooLarge> {
    using CodedFailure::CodedFailure;
};
class GoneFailure : public CodedFailure<FailureKind::Gone> {
    using CodedFailure::CodedFailure;
};
class ForbiddenFailure : public CodedFailure<FailureKind::Forbidden> {
    using CodedFailure::CodedFailure;
};
class AuthFailure : public CodedFailure<FailureKind::Auth> {
    using CodedFailure::CodedFailure;
};

// What a state holder shows for an error it caught: the Failure itself, or an
// UnknownFailure carrying the text of any other error.
Failure failureFromError(const std::exception& error);

} // namespace korvane
