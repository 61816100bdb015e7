#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace korvane {

class AppIconButton;

// A full page pushed over the window it is opened from, as a route of its own: it covers
// the whole window (and follows its size), shows a bar with a back button above the
// page, and takes the keyboard focus, so the shortcuts of what lies under it stay quiet.
// Going back first lets the page step back inside itself: a page with levels of its own
// declares `Q_INVOKABLE bool goBack()` and answers true when it took the step. When the
// page has nothing left, the pushed page closes, gives the focus back to where it was
// and goes with its page. The bar's button, Escape, Alt+Left and the mouse's back button
// go back (BackKeys). It also closes when the widget it was opened from goes (a navigation of the
// router under it, a sign-out).
class PushedPage : public QWidget {
    Q_OBJECT
public:
    // Covers `from`'s window with `page` (taken over) and shows it; null without a window.
    static PushedPage* push(QWidget* from, QWidget* page);
    // The pushed page a widget lies in, or none.
    static PushedPage* of(const QWidget* widget);
    // Closes every pushed page over the window of `widget`, the newest first.
    static void dismissAll(const QWidget* widget);

    QWidget* page() const { return m_page; }
    AppIconButton* backButton() const { return m_back; }
    // A page that shows a way back of its own for a while (a full-window viewer with its
    // own bar) hides this bar meanwhile, so the window offers one back arrow; the back
    // keys go on working. Hidden until shown again or until `owner` goes, however it goes.
    void hideBackBarWhile(QWidget* owner);
    void setBackBarShown(bool shown);

    // One step back: inside the page when it can, else the pushed page closes.
    void back();
    // Escape, Alt+Left and the Back key: the keys that go back a page (BackKeys).
    static bool isBackKey(const QKeyEvent& event);
    // Closes at once, whatever the page would do.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

Q_SIGNALS:
    void dismissed();

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PushedPage(QWidget* window, QWidget* page);
    void reclaimFocusFrom(QWidget* focused);
    // The first field of the page takes the focus, else the pushed page itself.
    void focusFirstControl();

    QPointer<QWidget> m_window;
    QWidget* m_page;
    QWidget* m_bar;
    AppIconButton* m_back;
    QPointer<QWidget> m_previousFocus;
    bool m_dismissed = false;
};

} // namespace korvane
