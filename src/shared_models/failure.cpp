/*
 * Builds, compares and rethrows domain errors by their stored kind, which survives when a subclass
 * is copied into a plain Failure. failureFromError() makes such copies, and raise() turns them
 * back into the subclass a caller can catch.
 */
#include "shared_models/failure.h"

namespace korvane {

Failure::Failure(FailureKind kind, QString message, FailureDetails details)
    : m_kind(kind), m_message(std::move(message)), m_details(std::move(details))
{
    // Built once here so that what() can return a lasting pointer without allocating. It reads
    // m_message because the parameter has been moved from. A missing file might give
    // "NotFoundFailure: no such file".
    m_what = std::string(kindName(kind)) + ": " + m_message.toStdString();
}

bool Failure::operator==(const Failure& other) const
{
    // Causes compare as pointers, so two with equal text still differ. m_what is left out since it
    // derives from the kind and message.
    return m_kind == other.m_kind && m_message == other.m_message && m_details.cause == other.m_details.cause
        && m_details.correlationId == other.m_details.correlationId && m_code == other.m_code
        && m_retryAfterSeconds == other.m_retryAfterSeconds && m_statusCode == other.m_statusCode;
}

void Failure::raise() const
{
    const FailureDetails d = m_details;
    // A plain "throw *this" would throw a Failure, which handlers for a subclass would miss.
    switch (m_kind) {
    case FailureKind::Unknown: throw UnknownFailure(m_message, d);
    case FailureKind::Validation: throw ValidationFailure(m_message, m_code, d);
    case FailureKind::RateLimit: throw RateLimitFailure(m_message, m_retryAfterSeconds, d);
    case FailureKind::Conflict: throw ConflictFailure(m_message, m_code, d);
    case FailureKind::PolicyBlocked: throw PolicyBlockedFailure(m_message, m_code, d);
    case FailureKind::PayloadTooLarge: throw PayloadTooLargeFailure(m_message, m_code, d);
    case FailureKind::Gone: throw GoneFailure(m_message, m_code, d);
    case FailureKind::NotFound: throw NotFoundFailure(m_message, d);
    case FailureKind::Forbidden: throw ForbiddenFailure(m_message, m_code, d);
    case FailureKind::Auth: throw AuthFailure(m_message, m_code, d);
    case FailureKind::Server: throw ServerFailure(m_message, m_statusCode, d);
    case FailureKind::Network: throw NetworkFailure(m_message, d);
    }
    // Reached only by a value outside the enumerators; a [[noreturn]] function must not return.
    throw UnknownFailure(m_message, d);
}

const char* Failure::kindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Unknown: return "UnknownFailure";
    case FailureKind::Validation: return "ValidationFailure";
    case FailureKind::RateLimit: return "RateLimitFailure";
    case FailureKind::Conflict: return "ConflictFailure";
    case FailureKind::PolicyBlocked: return "PolicyBlockedFailure";
    case FailureKind::PayloadTooLarge: return "PayloadTooLargeFailure";
    case FailureKind::Gone: return "GoneFailure";
    case FailureKind::NotFound: return "NotFoundFailure";
    case FailureKind::Forbidden: return "ForbiddenFailure";
    case FailureKind::Auth: return "AuthFailure";
    case FailureKind::Server: return "ServerFailure";
    case FailureKind::Network: return "NetworkFailure";
    }
    return "Failure";
}

Failure failureFromError(const std::exception& error)
{
    // The copy drops the subclass but keeps its kind, code and other data.
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return *failure;
    return UnknownFailure(QString::fromUtf8(error.what()));
}

} // namespace korvane
