#pragma once

#include "design_system/feedback/sync_badge.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class QImage;
class QPainter;

namespace korvane {

struct ColorScheme;
struct DriveItem;
struct ThumbnailState;
struct TypeScale;

enum class ItemCardDensity { compact, comfortable };

// One item as a tile of the grid, painted rather than made of widgets so that a folder
// of thousands of items costs only the tiles on screen. Compact: a one-line tile;
// comfortable: a card with a preview. It also answers where its controls are, so the
// grid can route a click to the selection mark or a hover action.
class ItemCard {
public:
    struct Flags {
        bool selected = false;
        bool selectionInProgress = false;
        bool hovered = false;
        bool pinned = false;
        bool dragged = false;
        bool dropTarget = false;
        // The hover cluster's share action (absent while sharing is not offered).
        bool shareOffered = false;
    };

    enum class Part { body, selectionMark, share, more };

    struct Geometry {
        QRectF card;
        QRectF lead; // compact: the leading thumbnail or icon
        QRectF preview; // comfortable: the preview area
        QRectF selectionMark; // empty when the mark is not shown
        QRectF name;
        QRectF share; // empty when not offered or not visible
        QRectF more;
    };

    static Geometry geometry(const QRectF& card, ItemCardDensity density, const Flags& flags);
    // Which control lies under a point of the card.
    static Part partAt(const Geometry& geometry, const QPointF& point);
    // The thumbnail's side for the density and the card's size.
    static int thumbnailSide(const QRectF& card, ItemCardDensity density);

    static void paint(QPainter& painter, const DriveItem& item, const Geometry& geometry, ItemCardDensity density,
        const Flags& flags, const ThumbnailState* thumbnail, const QImage* image, const ColorScheme& scheme,
        const TypeScale& text);

    // "Dossier" or "Fichier", the name, and "partagé" for a shared item, joined by ", ".
    static QString accessibleLabel(const DriveItem& item);
    // What the scan and DLP states show, in that order of precedence: none for clean of
    // anything else; the colour and tooltip otherwise.
    struct ScanBadge {
        QString tooltip;
        QColor color;
    };
    static std::optional<ScanBadge> scanBadgeFor(const DriveItem& item, const ColorScheme& scheme);
};

} // namespace korvane
