/*
 * Finds a link token in pasted text. A full address is searched through its path and then its
 * fragment; other text must be a token as a whole.
 */
#include "features/sharing/domain/public_token.h"

#include <QStringList>
#include <QUrl>

namespace korvane {

bool looksLikePublicToken(QStringView text)
{
    if (text.size() < 16)
        return false;
    // Explicit ranges are used because QChar::isLetterOrNumber would also accept letters outside
    // ASCII.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QString> extractPublicToken(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // A bare token also parses as a valid relative URL, so a scheme or authority is required to
    // treat the text as an address.
    if (url.isValid() && (!url.scheme().isEmpty() || !url.authority().isEmpty())) {
        QStringList candidates = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        candidates += url.fragment(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The first marker followed by a plausible token wins; "/public/share/" plus a token skips
        // "public", as "share" is too short.
        for (int i = 0; i + 1 < candidates.size(); ++i) {
            const QString& segment = candidates.at(i);
            if ((segment == QLatin1String("p") || segment == QLatin1String("public") || segment == QLatin1String("share"))
                && looksLikePublicToken(candidates.at(i + 1))) {
                return candidates.at(i + 1);
            }
        }
        if (!candidates.isEmpty() && looksLikePublicToken(candidates.last()))
            return candidates.last();
        return std::nullopt;
    }
    if (looksLikePublicToken(text))
        return text;
    return std::nullopt;
}

} // namespace korvane
