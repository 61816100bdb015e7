#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <stdexcept>

namespace korvane {

// Raised by a window call that the platform refused.
class DesktopWindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told when the user asks to close the window, and when the window manager's frame
// around it changes (known only once the window is on screen).
class DesktopWindowListener {
public:
    virtual ~DesktopWindowListener() = default;
    virtual void onWindowClose() = 0;
    virtual void onFrameMarginsChanged() {}
};

// The main window as the window controller sees it; any call may throw DesktopWindowError.
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;

    virtual void setNormalTitleBar() = 0; // a title bar with its window buttons
    virtual bool isFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;

    // The client area, without the frame the window manager draws around it.
    virtual QRect bounds() const = 0;
    virtual void setBounds(const QRect& bounds) = 0;
    // That frame's width on each side; none while unknown or where nothing draws one.
    virtual QMargins frameMargins() const { return {}; }
    // The visible area of the display under the mouse pointer (empty when unknown).
    virtual QRect availableAreaUnderPointer() const = 0;
    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void setShownInTaskbar(bool shown) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;

    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;

    // While on, the close box only tells the listeners instead of closing.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void addListener(DesktopWindowListener* listener) = 0;
    virtual void removeListener(DesktopWindowListener* listener) = 0;

    // Destroys the window, which ends the application.
    virtual void destroy() = 0;
};

} // namespace korvane
