/*
 * Paints a column title with its sort icon and leaves press handling to QAbstractButton. It never
 * changes the sort: the owner listens to clicked() and hands the resulting state back through
 * setSortState. Hover, focus and that state decide the look, and a change of hover or state
 * schedules a repaint.
 */
#include "features/files/presentation/sortable_column_header.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"

#include <QPainter>

namespace korvane {

namespace {

constexpr int kSortIconSize = 16;

TextStyle columnTitleStyle(const AppTheme& theme, bool active)
{
    const TextStyle base = theme.text().labelSmall.withLetterSpacing(0.5);
    return active ? base.withWeight(700).withColor(theme.colors().primary)
                  : base.withWeight(500).withColor(DriveTextLevels::muted(theme.colors()));
}

} // namespace

SortableColumnHeader::SortableColumnHeader(const QString& label, SortField field, QWidget* parent)
    : QAbstractButton(parent)
    , m_field(field)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the Tab key and not from a mouse press, so a clicked title does not keep
    // the focus tint after the pointer leaves.
    setFocusPolicy(Qt::TabFocus);
}

void SortableColumnHeader::setSortState(const FilesSortState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QSize SortableColumnHeader::sizeHint() const
{
    // Measured in the bold active style even when inactive, so the hint stays the same when the
    // sort moves to or from this column.
    const QFontMetrics metrics(columnTitleStyle(AppTheme::of(this), true).font);
    // A title 60 wide and 14 high gives 60 + 4 + 16 + 8 = 88 by 16 + 4 = 20.
    return QSize(metrics.horizontalAdvance(text()) + 4 + kSortIconSize + 8, qMax(metrics.height(), kSortIconSize) + 4);
}

void SortableColumnHeader::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const bool active = isActive();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.colors().onSurface, 0.06));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const TextStyle style = columnTitleStyle(theme, active);
    painter.setFont(style.font);
    painter.setPen(style.color);
    // At width 88 this leaves 64, enough for a title of 60; at width 60 it leaves 36 and the title
    // is elided. Below 24 it turns negative, hence the floor of zero.
    const int available = width() - 4 - kSortIconSize - 4;
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, available));
    const int textWidth = painter.fontMetrics().horizontalAdvance(shown);
    painter.drawText(
        QRect(2, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // The neutral icon is the default; the direction is read only when this column orders the
    // list.
    AppIconGlyph glyph = AppIconGlyph::UnfoldMore;
    QColor color = withAlpha(theme.colors().onSurfaceVariant, 0.5);
    if (active) {
        glyph = m_state.direction == SortDirection::asc ? AppIconGlyph::ArrowDropUp : AppIconGlyph::ArrowDropDown;
        color = theme.colors().primary;
    }
    // The icon follows the text as drawn, so it moves left with a shortened title: after 60 of
    // text it starts at 66. Dividing by 2.0 keeps the half pixel at odd heights, 2.5 for a height
    // of 21.
    AppIcon::paint(painter, glyph,
        QRectF(2 + textWidth + 4, (height() - kSortIconSize) / 2.0, kSortIconSize, kSortIconSize), color);
}

void SortableColumnHeader::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SortableColumnHeader::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korvane

#include "moc_sortable_column_header.cpp"
