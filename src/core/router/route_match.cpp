/*
 * Normalises a location into path and query, and compares a path with a route pattern segment by
 * segment. Matching does not normalise, so it expects paths in the form that parse gives.
 */
#include "core/router/route_match.h"

#include <QUrl>

namespace korvane {

RouteMatch RouteMatch::parse(const QString& location)
{
    QString rest = location;
    // Cut before the query is looked for, since a "?" after "#" belongs to the fragment.
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);
    QString queryText;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        queryText = rest.mid(question + 1);
        rest.truncate(question);
    }
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    while (rest.size() > 1 && rest.endsWith(QLatin1Char('/')))
        rest.chop(1);

    // By now "share/a/?x=1#top" has become path "/share/a" and query text "x=1".
    RouteMatch match;
    match.path = rest;
    match.query = QUrlQuery(queryText);
    // A bare "?" with nothing after it is dropped.
    match.location = queryText.isEmpty() ? rest : rest + QLatin1Char('?') + queryText;
    return match;
}

std::optional<QMap<QString, QString>> RouteMatch::matchPattern(const QString& pattern, const QString& path)
{
    // The root has no segments; splitting "/" would give one empty segment.
    const auto segmentsOf = [](const QString& text) {
        return text == QLatin1String("/") ? QStringList() : text.mid(1).split(QLatin1Char('/'));
    };
    const QStringList expected = segmentsOf(pattern);
    const QStringList actual = segmentsOf(path);
    if (expected.size() != actual.size())
        return std::nullopt;

    QMap<QString, QString> params;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString& want = expected.at(i);
        const QString& got = actual.at(i);
        if (want.startsWith(QLatin1Char(':'))) {
            // Decoded after the split, so an encoded slash (%2F) stays inside its value instead of
            // adding a segment.
            const QString value = QUrl::fromPercentEncoding(got.toUtf8());
            if (value.isEmpty())
                return std::nullopt;
            params.insert(want.mid(1), value);
        } else if (want != got) {
            return std::nullopt;
        }
    }
    return params;
}

} // namespace korvane
