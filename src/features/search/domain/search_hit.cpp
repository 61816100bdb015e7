/*
 * Sorts search hits into labelled groups for display. Each hit's label comes from its folder flag
 * or its MIME type, and the grouping walks a fixed list of labels, collecting the matching hits
 * for each and dropping labels that have none.
 */
#include "features/search/domain/search_hit.h"

#include <QStringList>
#include <array>

namespace korvane {

namespace {

// Matches by substring because office types carry vendor prefixes:
// "application/vnd.oasis.opendocument.text" is found by "opendocument".
bool isDocumentMime(const QString& mime)
{
    static const std::array<QLatin1String, 5> officeMarks { QLatin1String("officedocument"),
        QLatin1String("opendocument"), QLatin1String("msword"), QLatin1String("ms-excel"),
        QLatin1String("ms-powerpoint") };
    for (const QLatin1String& mark : officeMarks) {
        if (mime.contains(mark))
            return true;
    }
    return mime.startsWith(QLatin1String("text/"));
}

const QStringList& searchCategoryOrder()
{
    static const QStringList order { QStringLiteral("Dossiers"), QStringLiteral("Images"), QStringLiteral("Vidéos"),
        QStringLiteral("Audio"), QStringLiteral("PDF"), QStringLiteral("Documents"), QStringLiteral("Autres") };
    return order;
}

} // namespace

QString searchCategoryOf(const DriveItem& item)
{
    if (item.isFolder())
        return QStringLiteral("Dossiers");
    // A missing type becomes an empty string, which matches no test below and ends in "Autres";
    // lowering the case lets "Image/PNG" count as an image.
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("Images");
    if (mime.startsWith(QLatin1String("video/")))
        return QStringLiteral("Vidéos");
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("Audio");
    if (mime == QLatin1String("application/pdf"))
        return QStringLiteral("PDF");
    if (isDocumentMime(mime))
        return QStringLiteral("Documents");
    return QStringLiteral("Autres");
}

SearchHitGroups groupSearchHits(const QList<SearchHit>& hits)
{
    SearchHitGroups groups;
    // A label that searchCategoryOf can return must also be in this list, or its hits would appear
    // in no group.
    for (const QString& category : searchCategoryOrder()) {
        QList<SearchHit> members;
        for (const SearchHit& hit : hits) {
            if (searchCategoryOf(hit.item) == category)
                members.append(hit);
        }
        if (!members.isEmpty())
            groups.append({ category, members });
    }
    return groups;
}

} // namespace korvane
