/*
 * Stands in for a desktop window without a display: commands coming through the DesktopWindow
 * interface are logged by name and then change plain fields, which the queries read back. Tests
 * set the fields beforehand to choose a starting state and inspect them afterwards. frameWith and
 * pressCloseBox play the window system's part by calling the registered listeners.
 */
#pragma once

#include "desktop/desktop_window.h"

#include <QStringList>
#include <vector>

namespace korvane::test {

// A window that keeps its state in fields, records each call by name, and throws on the
// call named in failOn.
class FakeDesktopWindow final : public DesktopWindow {
public:
    // Holds commands in call order. Queries and listener registration are left out, so they do not
    // disturb a comparison of the list.
    QStringList calls;
    // Must equal the recorded method name exactly, such as "show". Each matching call throws until
    // the field is changed.
    QString failOn;
    QRect area { 0, 0, 1920, 1080 };
    QRect geometry { 10, 10, 800, 600 };
    QMargins frame;
    QSize minimum;
    QString title;
    bool visible = false;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    bool alwaysOnTop = false;
    bool inTaskbar = false;
    bool normalTitleBar = false;
    bool preventClose = false;
    bool destroyed = false;
    // Not owned; a listener must stay alive for as long as it is registered.
    std::vector<DesktopWindowListener*> listeners;

    // The window manager framed the window (once it is on screen).
    void frameWith(const QMargins& margins)
    {
        // Stored before the listeners run, so one that asks for frameMargins() gets the new value.
        // The loop walks a copy, which lets a listener add or remove itself meanwhile.
        frame = margins;
        for (DesktopWindowListener* listener : std::vector<DesktopWindowListener*>(listeners))
            listener->onFrameMarginsChanged();
    }

    // The user pressed the close box.
    void pressCloseBox()
    {
        // Walks the live list, so a listener must not register or unregister during this call.
        // Neither visible nor preventClose is touched here; any effect comes from the listeners.
        for (DesktopWindowListener* listener : listeners)
            listener->onWindowClose();
    }

    // In this and the other commands the record comes first, so a call that throws leaves its
    // field unchanged.
    void setNormalTitleBar() override { record("setNormalTitleBar"), normalTitleBar = true; }
    bool isFullScreen() const override { return fullScreen; }
    void leaveFullScreen() override { record("leaveFullScreen"), fullScreen = false; }
    bool isMaximized() const override { return maximized; }
    void unmaximize() override { record("unmaximize"), maximized = false; }
    bool isMinimized() const override { return minimized; }
    void restore() override { record("restore"), minimized = false; }
    QRect bounds() const override { return geometry; }
    // Taken as given: the bounds are not held to the minimum size or the available area.
    void setBounds(const QRect& bounds) override { record("setBounds"), geometry = bounds; }
    QMargins frameMargins() const override { return frame; }
    QRect availableAreaUnderPointer() const override { return area; }
    void setMinimumSize(const QSize& size) override { record("setMinimumSize"), minimum = size; }
    void setShownInTaskbar(bool shown) override { record("setShownInTaskbar"), inTaskbar = shown; }
    void setTitle(const QString& text) override { record("setTitle"), title = text; }
    void setAlwaysOnTop(bool onTop) override { record("setAlwaysOnTop"), alwaysOnTop = onTop; }
    bool isVisible() const override { return visible; }
    void show() override { record("show"), visible = true; }
    void focus() override { record("focus"); }
    void hide() override { record("hide"), visible = false; }
    void setPreventClose(bool prevent) override { record("setPreventClose"), preventClose = prevent; }
    bool isPreventClose() const override { return preventClose; }
    void addListener(DesktopWindowListener* listener) override { listeners.push_back(listener); }
    void removeListener(DesktopWindowListener* listener) override { std::erase(listeners, listener); }
    void destroy() override { record("destroy"), destroyed = true, visible = false; }

private:
    void record(const char* name)
    {
        // Logged before the failure check, so a call that throws still appears in the list.
        calls.append(QLatin1String(name));
        if (failOn == QLatin1String(name))
            throw DesktopWindowError(name);
    }
};

} // namespace korvane::test
