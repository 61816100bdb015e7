/*
 * Turns a press into held() with a single-shot timer: start() arms it, while a far enough move(),
 * stop(), or hiding the watched widget disarms it. In attached mode the event filter makes these
 * calls itself from the widget's mouse events and swallows the release that follows a hold.
 */
#include "design_system/support/press_and_hold.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace korvane {

PressAndHold::PressAndHold(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before held() goes out, and left false for a view that calls start/move/stop itself,
        // since no filter would consume the flag.
        m_keepRelease = m_attached;
        Q_EMIT held();
    });
}

PressAndHold* PressAndHold::attach(QWidget* widget)
{
    auto* hold = new PressAndHold(widget);
    hold->m_attached = true;
    widget->installEventFilter(hold);
    return hold;
}

void PressAndHold::start(const QPoint& at)
{
    m_origin = at;
    m_keepRelease = false;
    // Read at each press: the platform's setting may change while the view is shown.
    m_timer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void PressAndHold::move(const QPoint& at)
{
    // Manhattan length adds both axes: with a drag distance of 10, moving 6 across and 4 down
    // cancels.
    if (m_timer.isActive() && (at - m_origin).manhattanLength() >= QApplication::startDragDistance())
        m_timer.stop();
}

void PressAndHold::stop()
{
    m_timer.stop();
}

bool PressAndHold::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            start(mouse->globalPosition().toPoint());
        else
            stop();
        break;
    }
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        stop();
        // stop() leaves m_keepRelease alone, so it still tells whether the timer fired during this
        // press.
        if (m_keepRelease) {
            m_keepRelease = false;
            return true;
        }
        break;
    case QEvent::Hide:
        stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
