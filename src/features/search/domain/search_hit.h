#pragma once

#include "shared_models/drive_item.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace korvane {

struct SearchHit {
    DriveItem item;
    std::optional<QString> snippet;
    std::optional<double> score;

    bool operator==(const SearchHit&) const = default;
};

// Hits by category, the categories in their fixed order ("Dossiers", "Images",
// "Vidéos", "Audio", "PDF", "Documents", "Autres") and only those with hits; each
// category keeps the incoming order.
using SearchHitGroups = QList<QPair<QString, QList<SearchHit>>>;
SearchHitGroups groupSearchHits(const QList<SearchHit>& hits);

// The category label of one hit.
QString searchCategoryOf(const DriveItem& item);

} // namespace korvane
