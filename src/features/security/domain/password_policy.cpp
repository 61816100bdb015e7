/*
 * Checks a new password against the rules one by one and returns the message of the first that
 * fails, or none when all hold. For example "password1!" is long enough but gets the message about
 * a missing capital.
 */
#include "features/security/domain/password_policy.h"

#include <algorithm>

namespace korvane {

namespace {

// Only A to Z count, so an accented capital such as É does not meet the rule.
bool hasAsciiUpper(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; });
}

bool hasAsciiDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

// Characters outside this list, blanks included, are permitted but do not satisfy the rule.
bool hasPolicySpecial(const QString& text)
{
    static const QString specials = QStringLiteral("!@#$%^&*()_+-=[]{};':\"\\|,.<>/?");
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return specials.contains(c); });
}

} // namespace

std::optional<QString> PasswordPolicy::validate(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Le nouveau mot de passe est obligatoire.");
    // Lengths are counted in UTF-16 units, so an emoji outside the basic plane counts as two. The
    // messages spell out the limits and must change with the constants.
    if (password.size() < minLength)
        return QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.");
    if (password.size() > maxLength)
        return QStringLiteral("Le mot de passe ne peut pas dépasser 128 caractères.");
    if (!hasAsciiUpper(password))
        return QStringLiteral("Le mot de passe doit contenir au moins une majuscule.");
    if (!hasAsciiDigit(password))
        return QStringLiteral("Le mot de passe doit contenir au moins un chiffre.");
    if (!hasPolicySpecial(password))
        return QStringLiteral("Le mot de passe doit contenir au moins un caractère spécial (par exemple ! @ # $ %).");
    return std::nullopt;
}

} // namespace korvane
