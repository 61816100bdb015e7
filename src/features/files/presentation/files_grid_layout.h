#pragma once

#include "features/files/presentation/item_card.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace korvane {

// Where the file grid's cards and section headers go, in content coordinates. It depends
// only on what is shown, the column count and the viewport's width, so the grid view
// paints and hit-tests what this gives and never places a card itself.
class FilesGridLayout {
public:
    static constexpr int kSpacing = 12;
    static constexpr int kMargin = 12;
    static constexpr int kHeaderHeight = 44;
    // Width over height of a compact tile.
    static constexpr qreal kCompactRatio = 4.6;

    struct Cell {
        // Position in the shown items.
        qsizetype index = 0;
        QRect rect;
        ItemCardDensity density = ItemCardDensity::compact;
    };
    struct Section {
        QString title;
        QRect rect;
        bool carriesToggle = false;
    };

    // At the root one grid of compact tiles; below it a "Dossiers" section of compact
    // tiles and a "Fichiers" section of square cards, whose header carries the toggle.
    // `shown` lists the folders first.
    static FilesGridLayout of(const QList<DriveItem>& shown, bool atRoot, int columns, int width);

    // The card an arrow, Home or End key leads to from `from`; null at an edge. Left and
    // right follow the grid's order; up and down go to the nearest card of the row above
    // or below, also across the sections.
    const Cell* neighbour(const Cell& from, int key) const;

    QList<Cell> cells;
    QList<Section> sections;
    int contentHeight = 0;
};

} // namespace korvane
