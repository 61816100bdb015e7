#include "design_system/controls/divider.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

Divider::Divider(QWidget* parent)
    : Divider(Qt::Horizontal, parent)
{
}

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*)
{
    // Filled rather than stroked: a pen of width 1 would be smoothed over two pixels.
    QPainter(this).fillRect(rect(), AppTheme::of(this).colors().outlineVariant);
}

} // namespace korvane

#include "moc_divider.cpp"
