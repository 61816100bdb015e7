#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace korvane {

// A layer drawn inside the window that borrows the keyboard while open (a dialog, a
// sheet): the focus ring of the control it was opened from comes back with the focus, and
// Escape in its fields is the layer's. Every such layer marks itself and closes through
// closeFocusLayer().
inline void markFocusLayer(QWidget* layer)
{
    layer->setProperty("korvaneFocusLayer", true);
}
inline bool insideFocusLayer(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (widget->property("korvaneFocusLayer").toBool())
            return true;
    }
    return false;
}

// Whether a control's focus ring shows. The ring marks where the keyboard is: focus
// reached by Tab, Shift+Tab or a shortcut draws it; focus given by a click or by the
// program (a dialog focusing its first button, a page its list) draws none. Focus that
// leaves for another window, a pop-up or a dialog over the window comes back as it was.
//   void focusInEvent(QFocusEvent* e) override { m_ring.focusIn(this, e); Base::focusInEvent(e); }
//   void focusOutEvent(QFocusEvent* e) override { m_ring.focusOut(this, e); Base::focusOutEvent(e); }
//   if (m_ring.shows(this)) ... draw the ring
class KeyboardFocusRing {
public:
    static bool fromKeyboard(Qt::FocusReason reason)
    {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }

    void focusIn(QWidget* owner, const QFocusEvent* event)
    {
        // A dialog over the window borrows the focus and hands it back as it closes: the
        // ring comes back with it as it was.
        const bool handedBack = std::exchange(m_lentToDialog, false) && event->reason() == Qt::OtherFocusReason;
        if (!returnsAsItWas(event->reason()) && !handedBack)
            m_fromKeyboard = fromKeyboard(event->reason());
        publish(owner);
    }
    void focusOut(QWidget* owner, const QFocusEvent* event)
    {
        m_lentToDialog = m_fromKeyboard && insideFocusLayer(QApplication::focusWidget());
        if (!returnsAsItWas(event->reason()) && !m_lentToDialog)
            m_fromKeyboard = false;
        publish(owner);
    }
    bool shows(const QWidget* owner) const { return m_fromKeyboard && owner->hasFocus(); }

    // Whether the control was reached from the keyboard, for a page that rebuilds it and
    // gives the focus to its replacement (Qt::TabFocusReason then keeps the ring on).
    static bool wasReachedByKeyboard(const QWidget* control)
    {
        return control && control->property("korvaneKeyboardFocus").toBool();
    }
    static Qt::FocusReason reasonKeeping(bool keyboard) { return keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason; }

private:
    static bool returnsAsItWas(Qt::FocusReason reason)
    {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }
    void publish(QWidget* owner)
    {
        owner->setProperty("korvaneKeyboardFocus", m_fromKeyboard);
        owner->update();
    }

    bool m_fromKeyboard = false;
    bool m_lentToDialog = false;
};

// The toolkit's base button answers Space only; on the desktop Enter and Return on a
// focused button press it too. The key stops at the button either way, so one that
// takes no press now (disabled, loading) never lets it reach a dialog that would read it
// as its own default action. True when the key was an unmodified Enter or Return.
inline bool pressOnEnter(QAbstractButton* button, QKeyEvent* event, bool pressable = true)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (pressable && button->isEnabled() && !event->isAutoRepeat())
        button->click();
    event->accept();
    return true;
}

// The view a page's keyboard work happens in (its list, its table). Whatever moves the
// focus away for a while (a dialog) and finds the widget that held it gone, hidden or
// disabled hands it to the main view on screen instead of leaving it nowhere.
inline void markMainView(QWidget* view)
{
    view->setProperty("korvaneMainView", true);
}
inline bool isMainView(const QWidget* widget)
{
    return widget->property("korvaneMainView").toBool();
}

// Where the focus goes as a layer over the window closes (a dialog, a menu): back to what
// held it when the layer opened, while that can still take it, else to the main view on
// screen; none when neither can. Given before the layer hides, it never runs on through
// the window's chain (the sidebar, the rail) on its way back.
inline QWidget* focusAfterLayer(const QWidget* layer, QWidget* previous, const QWidget* window)
{
    const auto takes = [layer](const QWidget* widget) {
        return widget && widget != layer && !layer->isAncestorOf(widget) && widget->isVisible()
            && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
    };
    if (takes(previous))
        return previous;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (isMainView(widget) && takes(widget))
            return widget;
    }
    return nullptr;
}

// Hides a layer that closes and hands the focus on (focusAfterLayer()), given before the
// layer hides so that it never passes through whatever the window's chain holds next (the
// rail) on its way back. When nothing can take it (the control that opened the layer is
// busy, say), it goes back there all the same, so the page that owns that control can
// carry it on.
inline void closeFocusLayer(QWidget* layer, QWidget* previous, const QWidget* window)
{
    QWidget* next = window ? focusAfterLayer(layer, previous, window) : nullptr;
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    layer->hide();
    if (!next && previous)
        previous->setFocus(Qt::OtherFocusReason);
}

} // namespace korvane
