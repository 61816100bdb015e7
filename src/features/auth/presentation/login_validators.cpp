/*
 * Turns what the user typed and what a failed sign-in reported into the text to show. Each input
 * check stops at the first rule broken, so one field yields one message at a time. Failures are
 * read by kind first and then by code, because a code has its own wording only within its kind.
 */
#include "features/auth/presentation/login_validators.h"

#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QRegularExpression>

namespace korvane {

namespace login_checks {

std::optional<QString> email(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Email obligatoire");
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Format email invalide");
    return std::nullopt;
}

std::optional<QString> password(const QString& text)
{
    // No trimming here: spaces are part of a password, so eight spaces pass.
    if (text.isEmpty())
        return QStringLiteral("Mot de passe obligatoire");
    if (text.size() < 8)
        return QStringLiteral("8 caractères minimum");
    return std::nullopt;
}

std::optional<QString> secondFactorCode(const QString& text, const AppL10n& l10n)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(text.trimmed()).hasMatch())
        return l10n.loginMfaCodeRequired();
    return std::nullopt;
}

} // namespace login_checks

bool isSecondFactorChallenge(const Failure& failure)
{
    return failure.kind() == FailureKind::Auth
        && (failure.code() == QStringLiteral("mfa_required") || failure.code() == QStringLiteral("mfa_invalid"));
}

QString loginErrorMessage(const Failure& failure, const AppL10n& l10n)
{
    if (failure.kind() == FailureKind::Auth) {
        if (failure.code() == QStringLiteral("mfa_required"))
            return l10n.loginMfaRequired();
        if (failure.code() == QStringLiteral("mfa_invalid"))
            return l10n.loginMfaInvalid();
        // Any other Auth code reads as wrong credentials.
        return l10n.loginInvalidCredentials();
    }
    if (failure.kind() == FailureKind::Forbidden) {
        if (failure.code() == QStringLiteral("access_policy_denied"))
            return l10n.errorAccessPolicyDenied();
        if (failure.code() == QStringLiteral("mfa_enrollment_required"))
            return l10n.errorMfaEnrollmentRequired();
    }
    // Also reached by a Forbidden failure whose code is neither of the two above.
    return FailurePresenter(l10n).title(failure);
}

} // namespace korvane
