/*
 * Carries out window commands on one top-level QWidget and reports its close requests and frame
 * changes to listeners. Calls that touch the widget get it from widget(), which throws once it is
 * gone, and flag changes go through changeFlags() so that visibility survives them. An event
 * filter supplies the other direction: a close is passed on at once, while a show, move or resize
 * queues a look at the frame margins. A show also starts a timer that repeats that look until a
 * frame turns up or the tries run out.
 */
#include "desktop/qt_desktop_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace korvane {

QtDesktopWindow::QtDesktopWindow(QWidget* widget, QObject* parent)
    : QObject(parent)
    , m_widget(widget)
{
    // A null widget is accepted here; the calls that need one throw later, from widget().
    if (m_widget)
        m_widget->installEventFilter(this);
    m_frameWatch.setInterval(kFrameLookInterval);
    connect(&m_frameWatch, &QTimer::timeout, this, &QtDesktopWindow::checkFrameMargins);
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
    // Equal flags end the call here, so a repeated request does not make a visible window flicker.
    if (w.windowFlags() == flags)
        return;
    // Read before setWindowFlags(), which hides the widget; read afterwards it would be false and
    // the window would stay hidden.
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
    // Just the full-screen bit is cleared, so a window that was also maximized stays maximized.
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
    // geometry() leaves out the frame: a client area 800 wide with 1-pixel side borders covers 802
    // on screen, the difference being what frameMargins() tells.
    return widget().geometry();
}

void QtDesktopWindow::setBounds(const QRect& bounds)
{
    widget().setGeometry(bounds);
}

QMargins QtDesktopWindow::frameMargins() const
{
    const QWindow* handle = widget().windowHandle();
    // There is no native window handle before the widget is first created on screen; the margins
    // are then zero.
    return handle ? handle->frameMargins() : QMargins();
}

// The window manager tells its frame once it has taken the window in, some moments after
// the window is shown, and nothing of the toolkit announces it: it is looked for as the
// window moves or is sized, and for a short while after each showing.
void QtDesktopWindow::checkFrameMargins()
{
    // A queued call or a timer tick can arrive after the widget was hidden or destroyed.
    if (!m_widget || !m_widget->isVisible())
        return;
    const QMargins frame = frameMargins();
    // Stops at the first non-zero frame or at the 60th empty look, about 3 seconds at 50 ms. Looks
    // caused by moves and resizes count too, so the limit can come sooner.
    if (!frame.isNull() || ++m_frameLooks >= kFrameLooks)
        m_frameWatch.stop();
    if (frame == m_knownFrame)
        return;
    m_knownFrame = frame;
    // The loop runs over a copy, so a listener may add or remove listeners from its callback. One
    // removed during the round is still called in that round.
    const std::vector<DesktopWindowListener*> listeners = m_listeners;
    for (DesktopWindowListener* listener : listeners)
        listener->onFrameMarginsChanged();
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
    // The type is a multi-bit value, so the old one is wiped first. Qt::Tool contains the
    // Qt::Window bit: adding Qt::Window to a tool window would leave it a tool window.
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
    // Called for its exception alone: with the widget gone, the flag stays unchanged.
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
    // The guard and the filter go before close(), so this class neither blocks the closing nor
    // reports it to listeners.
    m_preventClose = false;
    w.removeEventFilter(this);
    w.close();
    QCoreApplication::exit(0);
}

bool QtDesktopWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Close) {
        // Read before the listeners run, so a change they make counts from the next close on.
        // Listeners hear of the close either way; returning true keeps the event from the widget.
        const bool prevent = m_preventClose;
        if (prevent)
            event->ignore();
        const std::vector<DesktopWindowListener*> listeners = m_listeners;
        for (DesktopWindowListener* listener : listeners)
            listener->onWindowClose();
        return prevent;
    }
    if (watched == m_widget && event->type() == QEvent::Show) {
        m_frameLooks = 0;
        m_frameWatch.start();
    }
    if (watched == m_widget
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Queued: the frame is read once the window system's event is fully handled.
        QMetaObject::invokeMethod(this, &QtDesktopWindow::checkFrameMargins, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_qt_desktop_window.cpp"
