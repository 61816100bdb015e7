#pragma once

#include <QString>

#include <optional>

namespace korvane {

class AppL10n;
class Failure;

// The checks of the sign-in inputs; each returns the message to show, or nullopt.
namespace login_checks {

// On the trimmed text: "Email obligatoire", "Format email invalide".
std::optional<QString> email(const QString& text);
// On the text as typed: "Mot de passe obligatoire", "8 caractères minimum".
std::optional<QString> password(const QString& text);
// The trimmed text must be exactly six decimal digits.
std::optional<QString> secondFactorCode(const QString& text, const AppL10n& l10n);

} // namespace login_checks

// The message of the sign-in error box for the failure of AuthError.
QString loginErrorMessage(const Failure& failure, const AppL10n& l10n);

// True when the failure asks for the second factor ("mfa_required", "mfa_invalid").
bool isSecondFactorChallenge(const Failure& failure);

} // namespace korvane
