/*
 * Covers its area with a black veil at 40% opacity (0x66 of 255) and a centred progress ring, and
 * accepts mouse presses and keys so they do not pass on to the parent.
 */
#include "design_system/feedback/busy_layer.h"

#include "design_system/feedback/progress_ring.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

BusyLayer::BusyLayer(QWidget* parent)
    : QWidget(parent)
{
    // Key events go to the focused widget, so the layer must be able to take focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new ProgressRing(36, this), 0, Qt::AlignCenter);
}

void BusyLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void BusyLayer::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BusyLayer::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

} // namespace korvane

#include "moc_busy_layer.cpp"
