#pragma once

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace korvane {

// The ways back by keys: Escape, Alt+Left, the Back key and the mouse's back button lead
// back from a page as its back arrow does. A page (any widget) attaches its way back,
// and the keys pressed inside it reach it, the innermost page first:
// - Alt+Left, the Back key and the mouse's back button before the page's own widgets
//   see them (a list would move its current row with Alt+Left);
// - Escape only once it has passed up to the page, nothing inside having taken it (a
//   field that clears, a viewer or a panel that closes).
// Pressed outside every page (the sidebar, or with the focus nowhere) and left unused,
// they reach the one page the window shows. A page under a layer stacked over it (a
// dialog drawn in the window, a page pushed over it, an open drawer) leaves the keys to
// that layer. Menus, pop-ups and dialog windows are windows of their own: their keys
// never reach a page.
class BackKeys {
public:
    // `back` answers whether it went back; one that cannot act now answers false, and
    // the keys go on to the page around.
    static void attach(QWidget* page, std::function<bool()> back);
    // The page's back arrow: the keys click it while it is shown and enabled, so they do
    // whatever the arrow does.
    static void attach(QWidget* page, QAbstractButton* arrow);
    // Escape, Alt+Left or the Back key, without other modifiers.
    static bool isBackKey(const QKeyEvent& event);
    // One step back from the page `from` lies in, the innermost page first; true when a
    // page went back.
    static bool goBack(QWidget* from);
    // A layer drawn in the window that answers Escape itself (a dialog: it closes, asking
    // first when something typed would be lost). Escape in its fields is left to it, so
    // a value in a field is not wiped on the way out.
    static void markClosesOnEscape(QWidget* layer);
};

} // namespace korvane
