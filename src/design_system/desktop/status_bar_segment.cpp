/*
 * Draws one icon and label pair by hand and reports clicks on it. sizeHint and paintEvent share
 * labelFont and the same icon and gap constants, so the space asked for matches what is painted.
 * An unset colour is resolved from the theme at each paint.
 */
#include "design_system/desktop/status_bar_segment.h"

#include "design_system/theme/app_theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace korvane {

namespace {
constexpr int kIconGap = 4;
} // namespace

StatusBarSegment::StatusBarSegment(AppIconGlyph glyph, const QString& label, const QString& tooltip, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_label(label)
{
    setToolTip(tooltip);
    // The label is only painted, so assistive tools need it given to them as a name.
    setAccessibleName(label);
    setAccessibleDescription(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusBarSegment::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    update();
}

void StatusBarSegment::setClickable(bool clickable)
{
    m_clickable = clickable;
    if (clickable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// Takes the theme's small body font but fixes its pixel size, so the theme's own size has no
// effect here.
QFont StatusBarSegment::labelFont() const
{
    QFont font = AppTheme::of(this).text().bodySmall.font;
    font.setPixelSize(kPixelSize);
    return font;
}

QSize StatusBarSegment::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A label 50 pixels wide gives 13 + 4 + 50 + 1 = 68, one pixel more than its parts.
    return { kIconSize + kIconGap + metrics.horizontalAdvance(m_label) + 1, std::max(kIconSize, metrics.height()) };
}

void StatusBarSegment::paintEvent(QPaintEvent*)
{
    const QColor color = m_color.value_or(AppTheme::of(this).colors().onSurfaceVariant);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AppIcon::paint(painter, m_glyph, QRectF(0, (height() - kIconSize) / 2.0, kIconSize, kIconSize), color);
    painter.setFont(labelFont());
    painter.setPen(color);
    const QRect text(kIconSize + kIconGap, 0, width() - kIconSize - kIconGap, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_label);
}

void StatusBarSegment::mouseReleaseEvent(QMouseEvent* event)
{
    // Checked on release, so moving off the segment before letting go cancels the click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace korvane

#include "moc_status_bar_segment.cpp"
