#pragma once

#include "design_system/toast/toast_spec.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

class TimerSource;
class ToastView;

// The toasts of one window, above everything in it, dialogs included: the first card's
// top edge 16 pixels below the window's top, each next one 80 pixels lower whatever the
// cards' heights, their right edges 16 pixels from the window's right edge; oldest
// first. Each leaves after its duration or when closed, and the others move up into the
// freed slots. They never take the keyboard focus.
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
    // A message floating over the window (a toast, a snackbar) never takes the keyboard
    // focus: it shows without activation, a click on its buttons leaves the focus where
    // it was, and the focus enters it only when the user tabs there from a shown
    // widget; a focus that would fall into it otherwise (the widget holding it went)
    // goes on to the next control instead.
    static void keepOutOfFocus(QWidget* floating);

    // Display timers run on this source (Qt's timers by default; a test clock in tests).
    void setTimerSource(TimerSource* source);
    // Entrance animations can be turned off (tests, reduced motion).
    void setAnimationsEnabled(bool enabled);

    QList<ToastView*> active() const;
    void dismiss(ToastView* view);

Q_SIGNALS:
    void toastsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KorvaToast(QWidget* window);
    ToastView* add(const ToastSpec& spec);
    void raiseAll();
    // Puts each toast in the slot of its place in the list.
    void relayout();

    QWidget* m_window;
    TimerSource* m_timers;
    bool m_animations = true;
    bool m_raisePending = false;
    QList<QPointer<ToastView>> m_active;
};

} // namespace korvane
