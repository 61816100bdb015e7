/*
 * Sorts a caught exception into the cases the queue acts on: expired session, lost destination,
 * name conflict, refusal, or text to show. Each reader rethrows the pointer to learn the type
 * behind it, so the pointer must not be null. A Failure is judged by its kind with its code or
 * message; other standard exceptions have their text searched for the same codes.
 */
#include "features/upload/application/upload_error_text.h"

#include "shared_models/failure.h"

#include <QStringList>
#include <stdexcept>

namespace korvane::upload_errors {

namespace {

const QStringList& orphanCodes()
{
    // The order counts: when a text holds two of these codes, orphanedTaskReason returns the one
    // listed first.
    static const QStringList codes { driveNotFoundCode, itemNotFoundCode, insufficientPermissionsCode };
    return codes;
}

// The text form of an error that is no Failure (a Failure's is its kind's name alone,
// which holds no code).
std::optional<QString> plainErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Failure> failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool isSessionExpired(std::exception_ptr error)
{
    if (const std::optional<Failure> failure = failureOf(error)) {
        // Gone is enough whatever its code, while Validation covers other refusals too and so
        // needs the exact code.
        return failure->kind() == FailureKind::Gone
            || (failure->kind() == FailureKind::Validation && failure->code() == sessionExpiredCode);
    }
    const QString text = plainErrorText(error).value_or(QString());
    return text.contains(sessionExpiredCode) || text.contains(QLatin1String("\"code\":410"));
}

std::optional<QString> orphanedTaskReason(std::exception_ptr error)
{
    if (const std::optional<Failure> failure = failureOf(error)) {
        const FailureKind kind = failure->kind();
        // For these two kinds the message must equal a code in full; a sentence that merely
        // mentions one makes no orphan.
        if ((kind == FailureKind::NotFound || kind == FailureKind::Forbidden)
            && orphanCodes().contains(failure->message()))
            return failure->message();
        if (kind == FailureKind::Validation && failure->code() && orphanCodes().contains(*failure->code()))
            return failure->code();
        return std::nullopt;
    }
    const QString text = plainErrorText(error).value_or(QString());
    for (const QString& code : orphanCodes()) {
        if (text.contains(code))
            return code;
    }
    return std::nullopt;
}

bool isNameConflict(std::exception_ptr error)
{
    if (const std::optional<Failure> failure = failureOf(error)) {
        // An absent code compares unequal to the constant, so it needs no test of its own.
        return (failure->kind() == FailureKind::Conflict || failure->kind() == FailureKind::Validation)
            && failure->code() == nameConflictCode;
    }
    return plainErrorText(error).value_or(QString()).contains(nameConflictCode);
}

std::optional<QString> refusalOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        // Validation can also carry a name conflict or an orphan code, so the queue's fail() rules
        // both out before asking here.
        switch (failure.kind()) {
        case FailureKind::Validation:
        case FailureKind::PayloadTooLarge:
        case FailureKind::PolicyBlocked:
            return describe(error);
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        const QString kind = QString::fromLatin1(Failure::kindName(failure.kind()));
        // Kind name "NetworkFailure" with message "timeout" gives "NetworkFailure : timeout"; an
        // empty message leaves the name without a dangling separator.
        return failure.message().isEmpty() ? kind : kind + QStringLiteral(" : ") + failure.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inattendue");
    }
}

QString failedTaskText(std::exception_ptr error)
{
    // Failures are taken out first, so their message stays off the task's row and describe()
    // handles only the other errors.
    if (const std::optional<Failure> failure = failureOf(error))
        return QString::fromLatin1(Failure::kindName(failure->kind()));
    return describe(error);
}

} // namespace korvane::upload_errors
