/*
 * Paints a translucent layer over its whole area, with a spinner as a child widget kept in the
 * middle by the layout.
 */
#include "features/e2ee/presentation/e2ee_busy_overlay.h"

#include "design_system/feedback/progress_ring.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

E2eeBusyOverlay::E2eeBusyOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("busyOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ProgressRing(36, this), 0, Qt::AlignCenter);
}

void E2eeBusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // 0x66 is 102, and 102 / 255 = 0.4.
    painter.fillRect(rect(), QColor(0, 0, 0, kAlpha));
}

} // namespace korvane

#include "moc_e2ee_busy_overlay.cpp"
