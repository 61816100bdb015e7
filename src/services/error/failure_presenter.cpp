/*
 * Maps a failure to the title, detail, action label and support id a screen shows. present() picks
 * the title from the failure's kind, refined by its code or cause in a few cases, then hands it to
 * detailFor(), which drops a message that repeats the title or reads like a technical error. The
 * action label comes from a second switch over the same kinds, so a new kind needs a place in
 * both. The text catalogue is held by reference and must outlive the presenter.
 */
#include "services/error/failure_presenter.h"

#include "l10n/app_l10n.h"
#include "shared_models/failure.h"
#include "shared_models/invalid_auth_answer_cause.h"
#include "shared_models/secure_store_unavailable_cause.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvane {

namespace {

// Counted in UTF-16 units after trimming: a message of 160 passes, one of 161 is dropped.
constexpr qsizetype kMaxDetailLength = 160;

const QString kAccessPolicyDenied = QStringLiteral("access_policy_denied");
const QString kMfaEnrollmentRequired = QStringLiteral("mfa_enrollment_required");

bool hasCode(const Failure& failure, const QString& code) { return failure.code() == code; }

// The service's own diagnostics name the request they answer ("No route for POST
// /api/v1/...", "Cannot GET /x") or an API path: words for a log, not for the user.
bool namesARequest(const QString& message)
{
    // Case-sensitive, and a slash or an address must follow the method: "GET /x" matches, "GET
    // started" does not.
    static const QRegularExpression requestLine(
        QStringLiteral("\\b(GET|POST|PUT|PATCH|DELETE|HEAD|OPTIONS)\\s+(/|https?://)"));
    return message.contains(QLatin1String("/api/")) || requestLine.match(message).hasMatch();
}

} // namespace

QString FailurePresenter::title(const Failure& failure) const
{
    switch (failure.kind()) {
    case FailureKind::Network:
        return m_l10n.errorNetwork();
    case FailureKind::Auth:
        return m_l10n.errorSessionExpired();
    case FailureKind::Forbidden:
        if (hasCode(failure, kAccessPolicyDenied))
            return m_l10n.errorAccessPolicyDenied();
        if (hasCode(failure, kMfaEnrollmentRequired))
            return m_l10n.errorMfaEnrollmentRequired();
        return m_l10n.errorForbidden();
    case FailureKind::NotFound:
        return m_l10n.errorNotFound();
    case FailureKind::Conflict:
    case FailureKind::PolicyBlocked:
    case FailureKind::Gone:
        return m_l10n.errorConflict();
    case FailureKind::PayloadTooLarge:
        return m_l10n.errorPayloadTooLarge();
    case FailureKind::RateLimit:
        return m_l10n.errorRateLimited();
    case FailureKind::Unknown:
        // Two causes that arrive under this kind get their own title; any other Unknown failure
        // leaves the switch for the generic one.
        if (isSecureStoreUnavailable(failure))
            return m_l10n.errorSecureStoreUnavailable();
        if (isInvalidAuthAnswer(failure))
            return m_l10n.errorInvalidAuthAnswer();
        break;
    case FailureKind::Server:
    case FailureKind::Validation:
        break;
    }
    return m_l10n.errorGeneric();
}

std::optional<QString> FailurePresenter::actionLabel(const Failure& failure) const
{
    switch (failure.kind()) {
    case FailureKind::Network:
    case FailureKind::RateLimit:
    case FailureKind::Server:
    case FailureKind::Validation:
    case FailureKind::Unknown:
        return m_l10n.errorRetry();
    case FailureKind::Auth:
        return m_l10n.errorSignInAgain();
    case FailureKind::Forbidden:
        // A refusal by access policy may be retried; any other refusal, a missing MFA enrollment
        // included, offers no action.
        if (hasCode(failure, kAccessPolicyDenied))
            return m_l10n.errorRetry();
        return std::nullopt;
    case FailureKind::NotFound:
    case FailureKind::Conflict:
    case FailureKind::PolicyBlocked:
    case FailureKind::Gone:
    case FailureKind::PayloadTooLarge:
        break;
    }
    return std::nullopt;
}

std::optional<QString> FailurePresenter::detailFor(const QString& message, const QString& title)
{
    static const QStringList technicalFragments = {
        QStringLiteral("exception"), QStringLiteral("stacktrace"), QStringLiteral("sqlstate"),
        QStringLiteral("http "), QStringLiteral("httpclienterror"), QStringLiteral("null"),
        QStringLiteral("error:"), QStringLiteral("timeout"), QStringLiteral("connection"),
    };
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty() || trimmed == title || trimmed.size() > kMaxDetailLength || namesARequest(trimmed))
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const QString& fragment : technicalFragments) {
        if (lower.contains(fragment))
            return std::nullopt;
    }
    return trimmed;
}

ErrorPresentation FailurePresenter::present(const Failure& failure) const
{
    ErrorPresentation presentation;
    presentation.title = title(failure);
    // Needs the title set just above, since a message equal to it is dropped.
    presentation.detail = detailFor(failure.message(), presentation.title);
    presentation.actionLabel = actionLabel(failure);
    presentation.correlationId = failure.correlationId();
    return presentation;
}

} // namespace korvane
