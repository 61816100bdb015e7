/*
 * Paints a small chip for the dragged item, wraps the item's id in mime data and runs the drag;
 * the drop side reads the id back and tests the target. start() writes the id as UTF-8 under
 * kMimeType and draggedId() decodes the same bytes, so the two must change together. Nothing is
 * moved here: the result of the drag is not passed on.
 */
#include "features/files/presentation/item_drag.h"

#include "core/common/file_name_bytes.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/files/presentation/file_icons.h"
#include "shared_models/drive_item.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

namespace korvane::item_drag {

namespace {

constexpr int kMaxChipWidth = 220;
constexpr int kChipHeight = 36;

QPixmap chipFor(const QWidget* source, const DriveItem& item)
{
    const AppTheme theme = AppTheme::of(source);
    const ColorScheme& colors = theme.colors();
    const QFont font = theme.text().bodyMedium.font;
    const QFontMetricsF metrics(font);
    const qreal ratio = source->devicePixelRatioF();
    // 12 margin, 18 icon, 8 gap, the name, 14 at the end: a name 100.6 wide gives 152. The text
    // box below then gets 152 - 38 - 12 = 102, so rounding down does not elide a name that fits.
    const int width = int(std::min<qreal>(kMaxChipWidth, 12 + 18 + 8 + metrics.horizontalAdvance(displayName(item.name)) + 14));
    // Allocated in device pixels; with the ratio set, painting below stays in logical units.
    QPixmap pixmap(QSize(width, kChipHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.9);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, width - 1, kChipHeight - 1), 10, 10);
    painter.fillPath(shape, colors.surfaceContainerHigh);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.drawPath(shape);
    AppIcon::paint(painter, item.isFolder() ? AppIconGlyph::Folder : AppIconGlyph::File, QRectF(12, 9, 18, 18),
        item.isFolder() ? folderColor(colors) : colors.onSurfaceVariant);
    painter.setFont(font);
    painter.setPen(colors.onSurface);
    const QRectF text(38, 0, width - 38 - 12, kChipHeight);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(displayName(item.name), Qt::ElideRight, text.width()));
    return pixmap;
}

} // namespace

void start(QWidget* source, const DriveItem& item, const QPoint& grabOffset)
{
    const QPixmap chip = chipFor(source, item);
    const QSize size = chip.deviceIndependentSize().toSize();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), item.id.toUtf8());
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(chip);
    // The grabbed row or card can be larger than the chip: grabbed at x = 400, a chip 152 wide is
    // held at 151.
    drag->setHotSpot(
        QPoint(std::clamp(grabOffset.x(), 0, size.width() - 1), std::clamp(grabOffset.y(), 0, size.height() - 1)));
    drag->exec(Qt::MoveAction);
}

std::optional<QString> draggedId(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kMimeType)))
        return std::nullopt;
    const QString id = QString::fromUtf8(data->data(QString::fromLatin1(kMimeType)));
    // An empty id counts as no item.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

bool accepts(const DriveItem& target, const QString& draggedId)
{
    return target.isFolder() && target.id != draggedId;
}

} // namespace korvane::item_drag
