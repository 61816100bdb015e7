/*
 * Lays out, paints and hit-tests one item's card, in a compact one-line form or a taller form with
 * a preview. geometry() turns the card's rectangle and flags into the rectangles of its parts;
 * paint(), partAt(), badges() and tooltipAt() then work from that result, so what is drawn and
 * what answers the pointer agree as long as they get the same item, density, flags and Geometry.
 * The look (fill, border, cluster opacity) is a separate input to paint(), with restingLook()
 * giving its settled values. Nothing is kept between calls.
 */
#include "features/files/presentation/item_card.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/type_scale.h"
#include "features/files/presentation/file_icons.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "shared_models/drive_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvane {

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kCompactPadding = 12;
constexpr qreal kItemCardPadding = 10;
constexpr qreal kHoverButton = 28;
constexpr qreal kCompactLead = 28;
constexpr qreal kNameLine = 20;
constexpr qreal kMetaLine = 16;
constexpr qreal kOwnerLine = 17;

// The share and more buttons belong to the card being pointed at or selected. A selection in
// progress elsewhere does not bring them up, unlike the mark below.
bool clusterVisible(const ItemCard::Flags& flags)
{
    return flags.hovered || flags.selected;
}

// While a selection is in progress even idle cards show their mark, so that the next item can be
// picked without hovering first.
bool markShown(const ItemCard::Flags& flags)
{
    return flags.selectionInProgress || flags.selected || flags.hovered;
}

// The text is cut with the metrics of the font it is drawn in, so the ellipsis falls inside the
// rectangle's width.
void paintElided(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void paintIcon(QPainter& painter, AppIconGlyph glyph, const QPointF& topLeft, qreal size, const QColor& color)
{
    AppIcon::paint(painter, glyph, QRectF(topLeft, QSizeF(size, size)), color);
}

void paintAvailability(QPainter& painter, const QPointF& topLeft, bool pinned, const ColorScheme& scheme)
{
    paintIcon(painter, pinned ? AppIconGlyph::OfflinePin : AppIconGlyph::Cloud, topLeft, 16,
        pinned ? scheme.primary : scheme.onSurfaceVariant);
}

// The icon keeps its 20-pixel size in the middle of whatever rectangle it gets. The preview's
// 40-pixel square thus has a clickable margin of 10 around the icon, the compact 28-pixel lead one
// of 4.
void paintMark(QPainter& painter, const QRectF& rect, bool selected, const ColorScheme& scheme)
{
    const QRectF icon(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
    if (selected) {
        paintIcon(painter, AppIconGlyph::CheckCircle, icon.topLeft(), 20, scheme.primary);
    } else {
        // The mostly opaque disc keeps the empty ring readable over a picture.
        painter.setBrush(withAlpha(scheme.surface, 0.85));
        painter.setPen(QPen(scheme.outline, 1.6));
        painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
    }
}

// Draws the buttons at the given opacity, on a rounded backing when pill is set. It goes by
// opacity and not by clusterShown, so a cluster that no longer takes clicks can still be fading
// out.
void paintCluster(QPainter& painter, const ItemCard::Geometry& g, bool pill, qreal opacity, const ColorScheme& scheme)
{
    if (opacity <= 0.01)
        return;
    painter.save();
    // Multiplied, not set, so that a dragged card stays faint: at 0.4 for the card and 0.5 for the
    // cluster, the buttons are drawn at 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    QRectF row = g.more;
    if (!g.share.isEmpty())
        row = row.united(g.share);
    if (pill) {
        QPainterPath path;
        // Two 28-pixel buttons side by side make a row of 56 by 28; with 2 added on each side the
        // backing is 60 by 32, and a radius of 16 makes its ends half circles.
        path.addRoundedRect(row.adjusted(-2, -2, 2, 2), (row.height() + 4) / 2, (row.height() + 4) / 2);
        painter.fillPath(path, withAlpha(scheme.surface, 0.85));
    }
    const auto button = [&](const QRectF& rect, AppIconGlyph glyph) {
        // The share rectangle is empty when sharing is not offered.
        if (rect.isEmpty())
            return;
        paintIcon(painter, glyph, QPointF(rect.center().x() - 10, rect.center().y() - 10), 20, scheme.onSurfaceVariant);
    };
    button(g.share, AppIconGlyph::Share);
    button(g.more, AppIconGlyph::MoreVertical);
    painter.restore();
}

} // namespace

// Parts that do not apply keep an empty rectangle, which the other methods test for. The button
// rectangles are the exception: they are set even while the cluster is hidden, and clusterShown
// tells whether they take clicks.
ItemCard::Geometry ItemCard::geometry(const QRectF& card, ItemCardDensity density, const Flags& flags)
{
    Geometry g;
    g.card = card;
    g.clusterShown = clusterVisible(flags);
    if (density == ItemCardDensity::compact) {
        // Example, a card 240 wide from x = 0 with no badges and sharing offered: right starts at
        // 206, more spans 178 to 206 and share 150 to 178. The name starts at 50 and is 96 wide
        // while the cluster shows, 154 wide when idle.
        const qreal cy = card.center().y();
        g.lead = QRectF(card.left() + kCompactPadding, cy - kCompactLead / 2, kCompactLead, kCompactLead);
        if (markShown(flags))
            g.selectionMark = g.lead;
        // From the right: availability, the sync badge and the shared mark when they
        // apply, then the cluster. The name gives way to the cluster only while it shows
        // (it fades out over the name's end), so idle tiles keep their names readable.
        qreal right = card.right() - kCompactPadding - 16 - 6;
        // Each badge takes 16 pixels and a gap of 6, the same step badges() uses. That method
        // looks at the item itself, so syncBadge and shared must match the item or the buttons and
        // the name would run into the badges.
        if (flags.syncBadge)
            right -= 22;
        if (flags.shared)
            right -= 22;
        // Remembered before the buttons take their room, for the idle name to reach up to the
        // badges.
        const qreal badgesLeft = right + 2;
        g.more = QRectF(right - kHoverButton, cy - kHoverButton / 2, kHoverButton, kHoverButton);
        right = g.more.left();
        if (flags.shareOffered) {
            g.share = QRectF(right - kHoverButton, cy - kHoverButton / 2, kHoverButton, kHoverButton);
            right = g.share.left();
        }
        if (!g.clusterShown)
            right = badgesLeft;
        const qreal nameLeft = g.lead.right() + 10;
        // On a card too narrow for the name the width stops at 0 and never turns negative.
        g.name = QRectF(nameLeft, cy - kNameLine / 2, std::max<qreal>(0, right - 4 - nameLeft), kNameLine);
        return g;
    }
    // The footer is 20 + 16 + 17 + 8 = 61 high. A card of 200 by 220 leaves a preview of 180 by
    // 139; at a height of 81 or less the preview is empty.
    const qreal footer = kNameLine + kMetaLine + kOwnerLine + 8;
    g.preview = QRectF(card.left() + kItemCardPadding, card.top() + kItemCardPadding,
        card.width() - 2 * kItemCardPadding, std::max<qreal>(0, card.height() - 2 * kItemCardPadding - footer));
    // Larger than the icon drawn in it, to be easier to hit.
    if (markShown(flags))
        g.selectionMark = QRectF(g.preview.left(), g.preview.top(), 40, 40);
    const qreal top = g.preview.top() + 6;
    g.more = QRectF(g.preview.right() - 6 - kHoverButton, top, kHoverButton, kHoverButton);
    if (flags.shareOffered)
        g.share = QRectF(g.more.left() - kHoverButton, top, kHoverButton, kHoverButton);
    g.name = QRectF(
        card.left() + kItemCardPadding, g.preview.bottom() + 6, card.width() - 2 * kItemCardPadding, kNameLine);
    return g;
}

// The order settles overlaps: on a narrow preview the buttons win over the selection mark. Hidden
// buttons are passed over, so a click at their place counts as one on the body.
ItemCard::Part ItemCard::partAt(const Geometry& geometry, const QPointF& point)
{
    if (geometry.clusterShown && !geometry.share.isEmpty() && geometry.share.contains(point))
        return Part::share;
    if (geometry.clusterShown && !geometry.more.isEmpty() && geometry.more.contains(point))
        return Part::more;
    if (!geometry.selectionMark.isEmpty() && geometry.selectionMark.contains(point))
        return Part::selectionMark;
    return Part::body;
}

// Selected wins over hovered, so pointing at a selected card changes nothing. An idle card has no
// border set here.
ItemCard::Look ItemCard::restingLook(const Flags& flags)
{
    Look look;
    look.fill = flags.selected ? 0.30 : flags.hovered ? 0.28 : 0.16;
    if (flags.selected) {
        look.borderWidth = 2;
        look.borderAlpha = 1;
    } else if (flags.hovered) {
        look.borderWidth = 1;
        look.borderAlpha = 0.5;
    }
    look.clusterOpacity = clusterVisible(flags) ? 1 : 0;
    return look;
}

// The side of the square the thumbnail is drawn in, with fractions dropped: a preview of 180 by
// 139 gives 139. The flags do not move the preview, so default ones do.
int ItemCard::thumbnailSide(const QRectF& card, ItemCardDensity density)
{
    if (density == ItemCardDensity::compact)
        return int(kCompactLead);
    const Geometry g = geometry(card, density, Flags {});
    const int side = int(std::min(g.preview.width(), g.preview.height()));
    // A card not yet laid out, or too small for a preview, still gets a usable size.
    return side > 0 ? side : 56;
}

// Places the badges that apply and leaves the others empty, except that scan is set for files
// whatever their status; its users must also ask scanBadgeFor() whether there is something to
// show.
ItemCard::Badges ItemCard::badges(const DriveItem& item, const Geometry& g, ItemCardDensity density, const Flags& flags)
{
    Badges b;
    const bool sync = FileListTile::syncBadgeStateFor(item).has_value();
    if (density == ItemCardDensity::compact) {
        // Filled from the right without gaps: on a card 240 wide availability is at 212, sync at
        // 190 and shared at 168, or shared at 190 when there is no sync badge.
        qreal x = g.card.right() - kCompactPadding - 16;
        const qreal y = g.card.center().y() - 8;
        b.availability = QRectF(x, y, 16, 16);
        x -= 22;
        if (sync) {
            b.sync = QRectF(x, y, 16, 16);
            x -= 22;
        }
        if (item.shared)
            b.shared = QRectF(x, y, 16, 16);
        return b;
    }
    if (!item.isFolder())
        b.scan = QRectF(g.preview.right() - 18, g.preview.top() + 4, 14, 14);
    if (sync)
        b.sync = QRectF(g.preview.right() - 18, g.preview.bottom() - 18, 16, 16);
    b.availability = QRectF(g.preview.left() + 2, g.preview.bottom() - 18, 16, 16);
    if (item.shared)
        b.shared = QRectF(g.preview.left() + 22, g.preview.bottom() - 17, 15, 15);
    if (flags.hovered || flags.selected) {
        // A folder has no size line, so its owner disc moves up into that place, directly under
        // the name.
        const qreal y = g.name.bottom() + (item.isFolder() ? 0 : kMetaLine);
        b.owner = QRectF(g.name.left(), y + 2, 13, 13);
    }
    return b;
}

// The buttons are asked first because they can lie over the scan badge in the preview's corner.
// The selection mark has no text of its own and goes on to the badges, then to the item's
// description.
QString ItemCard::tooltipAt(
    const DriveItem& item, const Geometry& g, ItemCardDensity density, const Flags& flags, const QPointF& point)
{
    switch (partAt(g, point)) {
    case Part::share:
        return QStringLiteral("Partager");
    case Part::more:
        return QStringLiteral("Plus d'actions");
    default:
        break;
    }
    const Badges b = badges(item, g, density, flags);
    const auto under = [&point](const QRectF& rect) { return !rect.isEmpty() && rect.contains(point); };
    if (under(b.availability))
        return flags.pinned ? QStringLiteral("Gardé sur cet appareil (hors ligne)")
                            : QStringLiteral("En ligne uniquement");
    // The sync rectangle is set only when the item has a sync state, which is why the value can be
    // read without a test.
    if (under(b.sync))
        return SyncBadge::tooltip(*FileListTile::syncBadgeStateFor(item));
    if (under(b.shared))
        return QStringLiteral("Partagé");
    if (under(b.owner))
        return QStringLiteral("Proprietaire inconnu");
    // A file without a scan badge falls through to the description below.
    if (under(b.scan)) {
        // The colours do not matter for the tooltip.
        if (const std::optional<ScanBadge> scan = scanBadgeFor(item, ColorScheme {}))
            return scan->tooltip;
    }
    // As the accessible label reads, with a long name free to wrap within the screen.
    QStringList parts { item.isFolder() ? QStringLiteral("Dossier") : QStringLiteral("Fichier"),
        displayNameWrapping(item.name) };
    if (item.shared)
        parts.append(QStringLiteral("partagé"));
    return parts.join(QStringLiteral(", "));
}

QString ItemCard::accessibleLabel(const DriveItem& item)
{
    QStringList parts { item.isFolder() ? QStringLiteral("Dossier") : QStringLiteral("Fichier"), displayName(item.name) };
    if (item.shared)
        parts.append(QStringLiteral("partagé"));
    return parts.join(QStringLiteral(", "));
}

// The most serious finding wins, so the order of the tests matters: a flagged file whose scan is
// clean shows "DLP", not "OK", and an infected one is reported as blocked whatever its DLP status.
// Other combinations give no badge.
std::optional<ItemCard::ScanBadge> ItemCard::scanBadgeFor(const DriveItem& item, const ColorScheme& scheme)
{
    if (item.dlpStatus == DlpStatus::Blocked || item.scanStatus == ScanStatus::Infected)
        return ScanBadge { QStringLiteral("Bloque"), scheme.error };
    if (item.dlpStatus == DlpStatus::Flagged)
        return ScanBadge { QStringLiteral("DLP"), QColor(0xFF, 0x98, 0x00) };
    if (item.scanStatus == ScanStatus::Pending || item.scanStatus == ScanStatus::Scanning)
        return ScanBadge { QStringLiteral("Scan..."), scheme.outline };
    if (item.scanStatus == ScanStatus::Clean)
        return ScanBadge { QStringLiteral("OK"), QColor(0x43, 0xA0, 0x47) };
    return std::nullopt;
}

// Paints from back to front: card, rings, picture, then marks, badges, buttons and text. The
// painter's state is saved first, and both ways out must restore it.
void ItemCard::paint(QPainter& painter, const DriveItem& item, const Geometry& g, ItemCardDensity density,
    const Flags& flags, const ThumbnailState* thumbnail, const QImage* image, const ColorScheme& scheme,
    const TypeScale& text, const Look& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (flags.dragged)
        painter.setOpacity(0.4);
    QPainterPath shape;
    // Half a pixel inwards, so that a border one pixel wide lies on whole pixels and inside the
    // card.
    shape.addRoundedRect(g.card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, withAlpha(scheme.primaryContainer, look.fill));
    // A border too thin or too faint to see is skipped, which also covers the idle look.
    if (look.borderWidth > 0.05 && look.borderAlpha > 0.01) {
        painter.setPen(QPen(withAlpha(scheme.primary, look.borderAlpha), look.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    if (flags.focused) {
        QPainterPath ring;
        // The focus ring lies 2 pixels outside the card, so the space around the card has to be
        // repainted with it.
        ring.addRoundedRect(g.card.adjusted(-2, -2, 2, 2), kRadius + 2, kRadius + 2);
        painter.setPen(QPen(scheme.primary, 1.5, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
    if (flags.dropTarget) {
        QPainterPath target;
        target.addRoundedRect(g.card.adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(target, withAlpha(scheme.primary, 0.08));
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawPath(target);
    }
    const std::optional<badge::SyncState> sync = FileListTile::syncBadgeStateFor(item);
    if (density == ItemCardDensity::compact) {
        // The mark and the item's picture share the lead square, so the mark takes the picture's
        // place here instead of lying over it.
        if (!g.selectionMark.isEmpty()) {
            paintMark(painter, g.selectionMark, flags.selected, scheme);
        } else if (item.isFolder()) {
            paintIcon(painter, fileIconFor(item), QPointF(g.lead.center().x() - 10, g.lead.center().y() - 10), 20,
                folderColor(scheme));
        } else {
            FileThumbnailPainter::Input input;
            input.item = &item;
            input.rect = g.lead;
            input.state = thumbnail;
            input.image = image;
            FileThumbnailPainter::paint(painter, input, scheme);
        }
        paintElided(painter, g.name, displayName(item.name), text.bodySmall.font, scheme.onSurface);
        // After the name, because a cluster that is fading out lies over the name's end. It has no
        // backing here, as there is no picture behind it.
        paintCluster(painter, g, false, look.clusterOpacity, scheme);
        const Badges b = badges(item, g, density, flags);
        paintAvailability(painter, b.availability.topLeft(), flags.pinned, scheme);
        if (sync)
            SyncBadge::paint(painter, b.sync, *sync, scheme);
        if (item.shared)
            paintIcon(painter, AppIconGlyph::Group, b.shared.topLeft(), 16, scheme.primary);
        painter.restore();
        return;
    }
    FileThumbnailPainter::Input input;
    input.item = &item;
    const qreal side = std::min(g.preview.width(), g.preview.height());
    // The largest square that fits, centred: in a preview of 180 by 139 it starts 20.5 from the
    // left edge.
    input.rect = QRectF(g.preview.center().x() - side / 2, g.preview.center().y() - side / 2, side, side);
    input.state = thumbnail;
    input.image = image;
    if (item.isFolder())
        input.iconColor = folderColor(scheme);
    FileThumbnailPainter::paint(painter, input, scheme);
    // After the thumbnail, which would otherwise cover it.
    if (!g.selectionMark.isEmpty())
        paintMark(painter, g.selectionMark, flags.selected, scheme);
    const Badges b = badges(item, g, density, flags);
    if (const std::optional<ScanBadge> scan = scanBadgeFor(item, scheme); scan && !b.scan.isEmpty()) {
        // The glyph is chosen by the badge's text, so these strings must stay equal to those in
        // scanBadgeFor(); a text that matches none of them gets the hourglass.
        const AppIconGlyph glyph = scan->tooltip == u"Bloque" ? AppIconGlyph::Block
            : scan->tooltip == u"DLP"                         ? AppIconGlyph::WarningAmber
            : scan->tooltip == u"OK"                          ? AppIconGlyph::Verified
                                                              : AppIconGlyph::HourglassTop;
        paintIcon(painter, glyph, b.scan.topLeft(), 14, scan->color);
    }
    if (sync)
        SyncBadge::paint(painter, b.sync, *sync, scheme);
    paintAvailability(painter, b.availability.topLeft(), flags.pinned, scheme);
    if (item.shared)
        paintIcon(painter, AppIconGlyph::Group, b.shared.topLeft(), 15, scheme.primary);
    // After the badges, since the buttons overlap the scan badge, and with the backing that sets
    // them off from the picture.
    paintCluster(painter, g, true, look.clusterOpacity, scheme);
    paintElided(painter, g.name, displayName(item.name), text.bodyMedium.font, scheme.onSurface);
    if (!item.isFolder()) {
        paintElided(painter, QRectF(g.name.left(), g.name.bottom(), g.name.width(), kMetaLine), formatBytes(item.size),
            text.bodySmall.font, scheme.outline);
    }
    // Set by badges() while the card is hovered or selected, so an idle card leaves this line
    // blank.
    if (!b.owner.isEmpty()) {
        const QRectF& disc = b.owner;
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHighest);
        painter.drawEllipse(disc);
        paintIcon(painter, AppIconGlyph::Person, QPointF(disc.center().x() - 4, disc.center().y() - 4), 8,
            scheme.onSurfaceVariant);
    }
    painter.restore();
}

} // namespace korvane
