/*
 * Accepts or refuses the text of an avatar address without contacting it.
 */
#include "features/security/domain/avatar_url_rule.h"

#include <QUrl>

namespace korvane {

std::optional<QString> AvatarUrlRule::check(const QString& trimmedText)
{
    if (trimmedText.isEmpty())
        return std::nullopt;
    const QUrl url(trimmedText, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty())
        return std::nullopt;
    return QStringLiteral("L'URL de l'avatar doit être une adresse https://.");
}

} // namespace korvane
