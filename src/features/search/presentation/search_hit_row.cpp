/*
 * Builds one clickable hit from a tinted icon, a name and a line of detail, and paints a highlight
 * behind them. Texts and icon are set once in the constructor, while the highlight follows the
 * hover state and the current flag. A left click and activate() run the same stored callback, but
 * only the click puts up a ClickEchoShield first.
 */
#include "features/search/presentation/search_hit_row.h"

#include "core/common/clock.h"
#include "core/utils/format_bytes.h"
#include "core/utils/table_date_fr.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/support/click_echo_shield.h"
#include "features/files/presentation/file_icons.h"
#include "shared_models/drive_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {

// `open` must hold a callable: it is run without a check, and calling an empty std::function
// throws.
SearchHitRow::SearchHitRow(const DriveItem& item, const Clock& clock, std::function<void()> open, QWidget* parent)
    : QWidget(parent)
    , m_itemId(item.id)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("searchHit"));
    setProperty("itemId", item.id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const ColorScheme& colors = AppTheme::of(parent).colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const QColor tint = item.isFolder() ? folderColor(colors) : fileTypeColor(item, colors);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2 it holds 72
    // by 72 pixels while the painter still works in a 36 by 36 square.
    QPixmap square(QSize(36, 36) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 36, 36), 8, 8);
    painter.fillPath(path, withAlpha(tint, 0.10));
    AppIcon::paint(painter, fileIconFor(item), QRectF(8, 8, 20, 20), tint);
    // Painting has to finish before the pixmap is handed to the label.
    painter.end();
    auto* icon = new QLabel(this);
    icon->setPixmap(square);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedNameLabel(item.name, this);
    name->setObjectName(QStringLiteral("searchHitName"));
    // The name's preferred width is ignored, so a long one cannot widen the row.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(name, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    auto* detail = new QLabel(this);
    detail->setTextFormat(Qt::PlainText);
    detail->setText(item.isFolder()
            ? QStringLiteral("Dossier")
            : formatBytes(item.size) + QStringLiteral(" • ") + formatTableDateFr(item.updatedAt, clock));
    TextStyleBinding::bind(detail, [](const AppTheme& theme) {
        return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
    });
    texts->addWidget(name);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
}

void SearchHitRow::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void SearchHitRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The row's place on the screen is read before the callback runs, as that may close or rebuild
    // what holds the row.
    new ClickEchoShield(window(), QRect(mapToGlobal(QPoint(0, 0)), size()));
    m_open();
}

void SearchHitRow::paintEvent(QPaintEvent*)
{
    if (!underMouse() && !m_current)
        return;
    QPainter painter(this);
    // The current entry keeps its stronger tint when the mouse is over it too.
    painter.fillRect(rect(), withAlpha(AppTheme::of(this).colors().onSurface, m_current ? 0.08 : 0.05));
}

} // namespace korvane

#include "moc_search_hit_row.cpp"
