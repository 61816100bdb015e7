#pragma once

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace korvane {

// Whether a control's focus ring shows. The ring marks where the keyboard is: focus
// reached by Tab, Shift+Tab or a shortcut draws it; focus given by a click or by the
// program (a dialog focusing its first button, a page its list) draws none. Focus that
// leaves for another window or a pop-up comes back as it was.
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
        if (!returnsAsItWas(event->reason()))
            m_fromKeyboard = fromKeyboard(event->reason());
        owner->update();
    }
    void focusOut(QWidget* owner, const QFocusEvent* event)
    {
        if (!returnsAsItWas(event->reason()))
            m_fromKeyboard = false;
        owner->update();
    }
    bool shows(const QWidget* owner) const { return m_fromKeyboard && owner->hasFocus(); }

private:
    static bool returnsAsItWas(Qt::FocusReason reason)
    {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }

    bool m_fromKeyboard = false;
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

} // namespace korvane
