/*
 * Paints a rounded track and, over its left part, a fill as wide as the last ratio given to set().
 */
#include "features/quota/presentation/quota_bar.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QRectF>
#include <QtGlobal>

namespace korvane {

QuotaBar::QuotaBar(const QString& objectName, Track track, QWidget* parent)
    : QWidget(parent)
    , m_track(track)
{
    setObjectName(objectName);
    setFixedHeight(6);
}

void QuotaBar::set(double ratio, const QColor& fill)
{
    m_ratio = ratio;
    m_fill = fill;
    update();
}

void QuotaBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    const ColorScheme colors = AppTheme::of(this).colors();
    painter.setBrush(m_track == Track::highest ? colors.surfaceContainerHighest : colors.surfaceContainerHigh);
    painter.drawRoundedRect(track, radius, radius);
    // Without this return the minimum width below would draw a dot for no use at all.
    if (m_ratio <= 0)
        return;
    // Never narrower than it is high, so a sliver of use still reads as a rounded dot.
    QRectF filled = track;
    // On a bar 200 wide and 6 high, a ratio of 0.01 fills 6 pixels instead of 2, and 0.5 fills
    // 100.
    filled.setWidth(qMax(track.height(), track.width() * m_ratio));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace korvane
