#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

struct HelpCategory {
    QString id;
    QString title;
    QString subtitle;

    bool operator==(const HelpCategory&) const = default;
};

struct HelpArticle {
    QString id;
    QString categoryId;
    QString title;
    QString body;

    bool operator==(const HelpArticle&) const = default;
};

// The built-in help centre's articles, in the order every list shows them. Nothing is
// fetched: the catalogue ships with the application.
class HelpCatalog {
public:
    static const QList<HelpCategory>& categories();
    static const QList<HelpArticle>& articles();

    // Articles whose lower-cased title or body holds the trimmed, lower-cased query as a
    // plain substring (accents kept); an empty query matches nothing.
    static QList<HelpArticle> search(const QString& query);
    static QList<HelpArticle> articlesIn(const QString& categoryId);
    // None for an unknown article; an empty category for an article whose category is
    // not in the catalogue.
    static std::optional<HelpCategory> categoryOf(const QString& articleId);
};

} // namespace korvane
