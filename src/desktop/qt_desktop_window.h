/*
 * Adapts a QWidget to the DesktopWindow interface and watches it through an event filter. The
 * filter works on two groups of state: the close guard, and the frame watch with its timer, look
 * counter and last known margins. Both report to the same list of listeners.
 */
#pragma once

#include "desktop/desktop_window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

namespace korvane {

// The main window over a top-level widget. The widget stays owned by its creator;
// destroy() closes it and leaves the event loop.
class QtDesktopWindow final : public QObject, public DesktopWindow {
    Q_OBJECT
public:
    explicit QtDesktopWindow(QWidget* widget, QObject* parent = nullptr);

    void setNormalTitleBar() override;
    bool isFullScreen() const override;
    void leaveFullScreen() override;
    bool isMaximized() const override;
    void unmaximize() override;
    bool isMinimized() const override;
    void restore() override;

    QRect bounds() const override;
    void setBounds(const QRect& bounds) override;
    QMargins frameMargins() const override;
    QRect availableAreaUnderPointer() const override;
    void setMinimumSize(const QSize& size) override;
    void setShownInTaskbar(bool shown) override;
    void setTitle(const QString& title) override;
    void setAlwaysOnTop(bool onTop) override;

    bool isVisible() const override;
    void show() override;
    void focus() override;
    void hide() override;

    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    void addListener(DesktopWindowListener* listener) override;
    void removeListener(DesktopWindowListener* listener) override;

    void destroy() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget, or a DesktopWindowError once it has been destroyed.
    QWidget& widget() const;
    // Changing window flags hides a widget; this keeps it as it was.
    void changeFlags(Qt::WindowFlags flags);
    void checkFrameMargins();

    // Turns null by itself when the widget's owner deletes it, which is what widget() tests.
    QPointer<QWidget> m_widget;
    static constexpr std::chrono::milliseconds kFrameLookInterval { 50 };
    static constexpr int kFrameLooks = 60;

    bool m_preventClose = false;
    // The margins last reported; a look that finds the same ones tells nobody. It starts at zero,
    // so a window without a frame causes no report.
    QMargins m_knownFrame;
    QTimer m_frameWatch;
    // Looks since the last show; eventFilter() sets it back to zero.
    int m_frameLooks = 0;
    // Not owned and without duplicates; a listener must be removed before it is destroyed.
    std::vector<DesktopWindowListener*> m_listeners;
};

} // namespace korvane
