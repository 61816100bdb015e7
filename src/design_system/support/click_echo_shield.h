#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRect>
#include <QStyleHints>
#include <QWidget>

namespace korvane {

// A click that opens something in place (a folder, a file over the window, the page
// giving way to the browser) leaves the second click of a double click to land on what
// opened: it would select or open the row now under the pointer, or press a viewer's
// button. That second click alone is dropped: the same button, pressed within the double
// click time and distance of the area first clicked, on a widget inside `opened`. Any
// other press and every key go through at once. It removes itself when done.
class ClickEchoShield : public QObject {
public:
    ClickEchoShield(QWidget* opened, const QRect& clickedArea, Qt::MouseButton button = Qt::LeftButton)
        : QObject(opened)
        , m_opened(opened)
        , m_area(clickedArea.adjusted(-echoDistance(), -echoDistance(), echoDistance(), echoDistance()))
        , m_button(button)
    {
        m_since.start();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
            return false;
        if (m_since.elapsed() > QApplication::doubleClickInterval()) {
            finish();
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_opened || (widget != m_opened && !m_opened->isAncestorOf(widget)))
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease) {
            // The release of a dropped press goes with it; then the echo is over. The
            // release of the opening click itself may still come: it passes.
            if (!m_dropping || mouse->button() != m_button)
                return false;
            finish();
            return true;
        }
        // The second click comes as a press and a double click event; a second press
        // is a third click, not its echo.
        if (m_dropping && mouse->button() == m_button && type == QEvent::MouseButtonDblClick)
            return true;
        if (m_dropping) {
            finish();
            return false;
        }
        const bool echo = mouse->button() == m_button && m_area.contains(mouse->globalPosition().toPoint());
        if (!echo) {
            finish();
            return false;
        }
        m_dropping = true;
        return true;
    }

private:
    static int echoDistance() { return QGuiApplication::styleHints()->mouseDoubleClickDistance(); }
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_opened;
    QRect m_area;
    Qt::MouseButton m_button;
    QElapsedTimer m_since;
    bool m_dropping = false;
};

} // namespace korvane
