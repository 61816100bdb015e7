#include "desktop/qt_desktop_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace korvane {

QtDesktopWindow::QtDesktopWindow(QWidget* widget, QObject* parent)
    : QObject(parent)
    , m_widget(widget)
{
    if (m_widget)
        m_widget->installEventFilter(this);
}

QWidget& QtDesktopWindow::widget() const
{
    if (!m_widget)
        throw DesktopWindowError("the main window is gone");
    return *m_widget;
}

void QtDesktopWindow::changeFlags(Qt::WindowFlags flags)
{
    QWidget& w = widget();
    if (w.windowFlags() == flags)
        return;
    const bool wasVisible = w.isVisible();
    w.setWindowFlags(flags);
    if (wasVisible)
        w.show();
}

void QtDesktopWindow::setNormalTitleBar()
{
    Qt::WindowFlags flags = widget().windowFlags();
    flags &= ~(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    changeFlags(flags);
}

bool QtDesktopWindow::isFullScreen() const
{
    return widget().isFullScreen();
}

void QtDesktopWindow::leaveFullScreen()
{
    QWidget& w = widget();
    w.setWindowState(w.windowState() & ~Qt::WindowFullScreen);
}

bool QtDesktopWindow::isMaximized() const
{
    return widget().isMaximized();
}

void QtDesktopWindow::unmaximize()
{
    QWidget& w = widget();
    w.setWindowState(w.windowState() & ~Qt::WindowMaximized);
}

bool QtDesktopWindow::isMinimized() const
{
    return widget().isMinimized();
}

void QtDesktopWindow::restore()
{
    QWidget& w = widget();
    w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
}

QRect QtDesktopWindow::bounds() const
{
    return widget().geometry();
}

void QtDesktopWindow::setBounds(const QRect& bounds)
{
    widget().setGeometry(bounds);
}

QRect QtDesktopWindow::availableAreaUnderPointer() const
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void QtDesktopWindow::setMinimumSize(const QSize& size)
{
    widget().setMinimumSize(size);
}

void QtDesktopWindow::setShownInTaskbar(bool shown)
{
    Qt::WindowFlags flags = widget().windowFlags();
    flags &= ~Qt::WindowType_Mask;
    flags |= shown ? Qt::Window : Qt::Tool;
    changeFlags(flags);
}

void QtDesktopWindow::setTitle(const QString& title)
{
    widget().setWindowTitle(title);
}

void QtDesktopWindow::setAlwaysOnTop(bool onTop)
{
    Qt::WindowFlags flags = widget().windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    changeFlags(flags);
}

bool QtDesktopWindow::isVisible() const
{
    return widget().isVisible();
}

void QtDesktopWindow::show()
{
    QWidget& w = widget();
    if (w.isMinimized())
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    w.show();
}

void QtDesktopWindow::focus()
{
    QWidget& w = widget();
    w.raise();
    w.activateWindow();
}

void QtDesktopWindow::hide()
{
    widget().hide();
}

void QtDesktopWindow::setPreventClose(bool prevent)
{
    widget();
    m_preventClose = prevent;
}

void QtDesktopWindow::addListener(DesktopWindowListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void QtDesktopWindow::removeListener(DesktopWindowListener* listener)
{
    std::erase(m_listeners, listener);
}

void QtDesktopWindow::destroy()
{
    QWidget& w = widget();
    m_preventClose = false;
    w.removeEventFilter(this);
    w.close();
    QCoreApplication::exit(0);
}

bool QtDesktopWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Close) {
        const bool prevent = m_preventClose;
        if (prevent)
            event->ignore();
        const std::vector<DesktopWindowListener*> listeners = m_listeners;
        for (DesktopWindowListener* listener : listeners)
            listener->onWindowClose();
        return prevent;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_qt_desktop_window.cpp"
