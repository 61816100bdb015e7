#include "features/files/presentation/item_card.h"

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

bool clusterVisible(const ItemCard::Flags& flags)
{
    return flags.hovered || flags.selected;
}

bool markShown(const ItemCard::Flags& flags)
{
    return flags.selectionInProgress || flags.selected || flags.hovered;
}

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

void paintMark(QPainter& painter, const QRectF& rect, bool selected, const ColorScheme& scheme)
{
    const QRectF icon(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
    if (selected) {
        paintIcon(painter, AppIconGlyph::CheckCircle, icon.topLeft(), 20, scheme.primary);
    } else {
        painter.setBrush(withAlpha(scheme.surface, 0.85));
        painter.setPen(QPen(scheme.outline, 1.6));
        painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
    }
}

void paintCluster(QPainter& painter, const ItemCard::Geometry& g, bool pill, const ColorScheme& scheme)
{
    QRectF row = g.more;
    if (!g.share.isEmpty())
        row = row.united(g.share);
    if (pill) {
        QPainterPath path;
        path.addRoundedRect(row.adjusted(-2, -2, 2, 2), (row.height() + 4) / 2, (row.height() + 4) / 2);
        painter.fillPath(path, withAlpha(scheme.surface, 0.85));
    }
    const auto button = [&](const QRectF& rect, AppIconGlyph glyph) {
        if (rect.isEmpty())
            return;
        paintIcon(painter, glyph, QPointF(rect.center().x() - 10, rect.center().y() - 10), 20, scheme.onSurfaceVariant);
    };
    button(g.share, AppIconGlyph::Share);
    button(g.more, AppIconGlyph::MoreVertical);
}

} // namespace

ItemCard::Geometry ItemCard::geometry(const QRectF& card, ItemCardDensity density, const Flags& flags)
{
    Geometry g;
    g.card = card;
    const bool cluster = clusterVisible(flags);
    if (density == ItemCardDensity::compact) {
        const qreal cy = card.center().y();
        g.lead = QRectF(card.left() + kCompactPadding, cy - kCompactLead / 2, kCompactLead, kCompactLead);
        if (markShown(flags))
            g.selectionMark = g.lead;
        // From the right: availability, sync badge, shared, then the cluster.
        qreal right = card.right() - kCompactPadding - 16 - 6 - 16 - 6 - 16 - 4;
        if (cluster) {
            g.more = QRectF(right - kHoverButton, cy - kHoverButton / 2, kHoverButton, kHoverButton);
            right = g.more.left();
            if (flags.shareOffered) {
                g.share = QRectF(right - kHoverButton, cy - kHoverButton / 2, kHoverButton, kHoverButton);
                right = g.share.left();
            }
        }
        const qreal nameLeft = g.lead.right() + 10;
        g.name = QRectF(nameLeft, cy - kNameLine / 2, std::max<qreal>(0, right - 4 - nameLeft), kNameLine);
        return g;
    }
    const qreal footer = kNameLine + kMetaLine + kOwnerLine + 8;
    g.preview = QRectF(card.left() + kItemCardPadding, card.top() + kItemCardPadding, card.width() - 2 * kItemCardPadding,
        std::max<qreal>(0, card.height() - 2 * kItemCardPadding - footer));
    if (markShown(flags))
        g.selectionMark = QRectF(g.preview.left(), g.preview.top(), 40, 40);
    if (cluster) {
        const qreal top = g.preview.top() + 6;
        g.more = QRectF(g.preview.right() - 6 - kHoverButton, top, kHoverButton, kHoverButton);
        if (flags.shareOffered)
            g.share = QRectF(g.more.left() - kHoverButton, top, kHoverButton, kHoverButton);
    }
    g.name = QRectF(card.left() + kItemCardPadding, g.preview.bottom() + 6, card.width() - 2 * kItemCardPadding, kNameLine);
    return g;
}

ItemCard::Part ItemCard::partAt(const Geometry& geometry, const QPointF& point)
{
    if (!geometry.share.isEmpty() && geometry.share.contains(point))
        return Part::share;
    if (!geometry.more.isEmpty() && geometry.more.contains(point))
        return Part::more;
    if (!geometry.selectionMark.isEmpty() && geometry.selectionMark.contains(point))
        return Part::selectionMark;
    return Part::body;
}

int ItemCard::thumbnailSide(const QRectF& card, ItemCardDensity density)
{
    if (density == ItemCardDensity::compact)
        return int(kCompactLead);
    const Geometry g = geometry(card, density, Flags {});
    const int side = int(std::min(g.preview.width(), g.preview.height()));
    return side > 0 ? side : 56;
}

QString ItemCard::accessibleLabel(const DriveItem& item)
{
    QStringList parts { item.isFolder() ? QStringLiteral("Dossier") : QStringLiteral("Fichier"), item.name };
    if (item.shared)
        parts.append(QStringLiteral("partagé"));
    return parts.join(QStringLiteral(", "));
}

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

void ItemCard::paint(QPainter& painter, const DriveItem& item, const Geometry& g, ItemCardDensity density,
    const Flags& flags, const ThumbnailState* thumbnail, const QImage* image, const ColorScheme& scheme,
    const TypeScale& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (flags.dragged)
        painter.setOpacity(0.4);
    const qreal fill = flags.selected ? 0.30 : flags.hovered ? 0.28 : 0.16;
    QPainterPath shape;
    shape.addRoundedRect(g.card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, withAlpha(scheme.primaryContainer, fill));
    if (flags.selected) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawPath(shape);
    } else if (flags.hovered) {
        painter.setPen(QPen(withAlpha(scheme.primary, 0.5), 1));
        painter.drawPath(shape);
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
        paintElided(painter, g.name, item.name, text.bodySmall.font, scheme.onSurface);
        if (!g.more.isEmpty())
            paintCluster(painter, g, false, scheme);
        qreal x = g.card.right() - kCompactPadding - 16;
        const qreal y = g.card.center().y() - 8;
        paintAvailability(painter, QPointF(x, y), flags.pinned, scheme);
        x -= 22;
        if (sync) {
            SyncBadge::paint(painter, QRectF(x, y, 16, 16), *sync, scheme);
            x -= 22;
        }
        if (item.shared)
            paintIcon(painter, AppIconGlyph::Group, QPointF(x, y), 16, scheme.primary);
        painter.restore();
        return;
    }
    FileThumbnailPainter::Input input;
    input.item = &item;
    const qreal side = std::min(g.preview.width(), g.preview.height());
    input.rect = QRectF(g.preview.center().x() - side / 2, g.preview.center().y() - side / 2, side, side);
    input.radius = 8;
    input.state = thumbnail;
    input.image = image;
    if (item.isFolder())
        input.iconColor = folderColor(scheme);
    FileThumbnailPainter::paint(painter, input, scheme);
    if (!g.selectionMark.isEmpty())
        paintMark(painter, g.selectionMark, flags.selected, scheme);
    if (const std::optional<ScanBadge> scan = scanBadgeFor(item, scheme); scan && !item.isFolder()) {
        const AppIconGlyph glyph = scan->tooltip == u"Bloque" ? AppIconGlyph::Block
            : scan->tooltip == u"DLP"                         ? AppIconGlyph::WarningAmber
            : scan->tooltip == u"OK"                          ? AppIconGlyph::Verified
                                                              : AppIconGlyph::HourglassTop;
        paintIcon(painter, glyph, QPointF(g.preview.right() - 18, g.preview.top() + 4), 14, scan->color);
    }
    if (sync)
        SyncBadge::paint(painter, QRectF(g.preview.right() - 18, g.preview.bottom() - 18, 16, 16), *sync, scheme);
    paintAvailability(painter, QPointF(g.preview.left() + 2, g.preview.bottom() - 18), flags.pinned, scheme);
    if (item.shared)
        paintIcon(
            painter, AppIconGlyph::Group, QPointF(g.preview.left() + 22, g.preview.bottom() - 17), 15, scheme.primary);
    if (!g.more.isEmpty())
        paintCluster(painter, g, true, scheme);
    paintElided(painter, g.name, item.name, text.bodyMedium.font, scheme.onSurface);
    qreal y = g.name.bottom();
    if (!item.isFolder()) {
        paintElided(painter, QRectF(g.name.left(), y, g.name.width(), kMetaLine), formatBytes(item.size),
            text.bodySmall.font, scheme.outline);
        y += kMetaLine;
    }
    if (flags.hovered || flags.selected) {
        const QRectF disc(g.name.left(), y + 2, 13, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHighest);
        painter.drawEllipse(disc);
        paintIcon(painter, AppIconGlyph::Person, QPointF(disc.center().x() - 4, disc.center().y() - 4), 8,
            scheme.onSurfaceVariant);
    }
    painter.restore();
}

} // namespace korvane
