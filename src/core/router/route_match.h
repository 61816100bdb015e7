#pragma once

#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <optional>

class QWidget;

namespace korvane {

// Where a navigation ended: the location as shown (normalised path plus query), its
// path alone, the values of the pattern's ":name" segments (percent-decoded) and the
// query, kept apart from the path.
struct RouteMatch {
    QString location;
    QString path;
    QMap<QString, QString> params;
    QUrlQuery query;
    // The widget a page built for this match is shown in, when the router knows it. A
    // page made inside it is not given the style sheet's style once more, its whole
    // tree, when it is put there.
    QWidget* host = nullptr;

    // Splits a location into path and query and normalises the path: a leading "/"
    // always, no trailing "/" (except the root), no fragment. Params stay empty.
    static RouteMatch parse(const QString& location);

    // The params of `path` against `pattern` ("/share/:token"), or nullopt when it does
    // not match. Literal segments compare exactly; ":name" takes one non-empty segment.
    static std::optional<QMap<QString, QString>> matchPattern(const QString& pattern, const QString& path);
};

} // namespace korvane
