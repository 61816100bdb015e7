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
        // The keyboard's current card while the grid has focus.
        bool focused = false;
        // The hover cluster's share action (absent while sharing is not offered).
        bool shareOffered = false;
        // Badges that take room on a compact tile beside the availability.
        bool syncBadge = false;
        bool shared = false;
    };

    // What fades between states: the fill's and the border's strength over 120 ms, the
    // hover cluster's opacity over 150 ms.
    struct Look {
        qreal fill = 0.16;
        qreal borderWidth = 0;
        qreal borderAlpha = 0;
        qreal clusterOpacity = 0;

        bool operator==(const Look&) const = default;
    };
    // The look a card settles at for its flags.
    static Look restingLook(const Flags& flags);

    enum class Part { body, selectionMark, share, more };

    struct Geometry {
        QRectF card;
        QRectF lead; // compact: the leading thumbnail or icon
        QRectF preview; // comfortable: the preview area
        QRectF selectionMark; // empty when the mark is not shown
        QRectF name;
        // The hover cluster keeps its place while it fades; it answers clicks only while
        // shown (the card hovered or selected).
        QRectF share; // empty when not offered
        QRectF more;
        bool clusterShown = false;
    };

    static Geometry geometry(const QRectF& card, ItemCardDensity density, const Flags& flags);
    // Which control lies under a point of the card.
    static Part partAt(const Geometry& geometry, const QPointF& point);
    // The thumbnail's side for the density and the card's size.
    static int thumbnailSide(const QRectF& card, ItemCardDensity density);

    // Where the badges of an item sit on its card; a badge that does not apply has an
    // empty rectangle.
    struct Badges {
        QRectF availability;
        QRectF sync;
        QRectF shared;
        QRectF scan;
        QRectF owner;
    };
    static Badges badges(const DriveItem& item, const Geometry& geometry, ItemCardDensity density, const Flags& flags);
    // The tooltip of what lies under a point of the card: a hover action, a badge, the
    // selection mark, else the card's accessible label.
    static QString tooltipAt(const DriveItem& item, const Geometry& geometry, ItemCardDensity density,
        const Flags& flags, const QPointF& point);

    static void paint(QPainter& painter, const DriveItem& item, const Geometry& geometry, ItemCardDensity density,
        const Flags& flags, const ThumbnailState* thumbnail, const QImage* image, const ColorScheme& scheme,
        const TypeScale& text, const Look& look);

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
