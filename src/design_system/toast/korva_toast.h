#pragma once

#include "design_system/toast/toast_spec.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace korvane {

class TimerSource;
class ToastView;

// The toasts of one window: stacked at the right of its pages' area above everything in
// it, dialogs included, in 80-pixel slots, oldest first; each leaves after its duration
// or when closed, and the others move up into the freed slots. They stand where they
// cover no control: below the top bar of the page on screen (PageTopBar), then lower
// down past the page's own controls there (a row of chips, a table's header, a row's
// buttons), else, with no such room, at the bottom of the area above what is there. They
// never take the keyboard focus.
class KorvaToast : public QObject {
    Q_OBJECT
public:
    ~KorvaToast() override;

    // Shows one toast on the window of the context widget; returns at once.
    static ToastView* show(QWidget* context, const ToastSpec& spec);
    // The toasts of the context's window (created on first use).
    static KorvaToast* of(QWidget* context);
    // Puts the window's toasts back on top, after something else was raised.
    static void raiseAbove(QWidget* context);
    // While `area` is shown, the toasts of its window start below its bottom edge
    // instead of the window's top; they go back to the corner once it is hidden or gone.
    // The area may be given before it lies in its window (a page being built).
    static void keepBelow(QWidget* area);
    // The pages' area of a window (the frame's content, without its side columns): the
    // toasts stand within it while it shows, the window's whole width otherwise.
    static void placeWithin(QWidget* area);
    // A message floating over the window (a toast, a snackbar) never takes the keyboard
    // focus: it shows without activation, a click on its buttons leaves the focus where
    // it was, and the focus enters it only when the user tabs there from a shown
    // widget; a focus that would fall into it otherwise (the widget holding it went)
    // goes on to the next control instead.
    static void keepOutOfFocus(QWidget* floating);

    // Display timers run on this source (Qt's timers by default; a test clock in tests).
    void setTimerSource(TimerSource* source);
    // The source of the window's display timers, for the other transient messages shown
    // on it (the browser's undo snackbar).
    TimerSource& timerSource() const { return *m_timers; }
    // Entrance animations can be turned off (tests, reduced motion).
    void setAnimationsEnabled(bool enabled);

    QList<ToastView*> active() const;
    void dismiss(ToastView* view);
    // Lays the toasts out anew, below the areas kept clear as they are now.
    void relayout();

Q_SIGNALS:
    void toastsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KorvaToast(QWidget* window);
    ToastView* add(const ToastSpec& spec);
    void raiseAll();
    // Where the first slot starts: below the lowest shown area kept clear.
    int firstSlotTop() const;
    // The window's area the toasts stand in.
    QRect placementArea() const;
    // The top of the first slot where the stack, right-aligned at `right`, covers no
    // control of the window.
    int freeTop(int right) const;
    // Lays the toasts out again once what is in the window has settled.
    void relayoutSoon();

    QWidget* m_window;
    TimerSource* m_timers;
    bool m_animations = true;
    bool m_raisePending = false;
    bool m_relayoutPending = false;
    QList<QPointer<ToastView>> m_active;
};

} // namespace korvane
