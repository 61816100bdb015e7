#pragma once

#include "services/error/error_presentation.h"

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QTimer;

namespace korvane {

class AppIconButton;

// A failed action, shown floating at the bottom of the window: the title in semi-bold,
// the detail (two lines at most) under it, and a close button. One per window: a new
// one replaces the one shown.
class ErrorSnackbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kSideMargin = 16;
    static constexpr int kDisplayMs = 5000;

    // Shows the presentation over the window of `context`, replacing any snackbar
    // already there. Returns the new snackbar (owned by the window).
    static ErrorSnackbar* show(QWidget* context, const ErrorPresentation& presentation);
    // The snackbar shown on the context's window, if any.
    static ErrorSnackbar* current(QWidget* context);

    // Offers an action beside the close button ("Réessayer"): pressing it closes the
    // snackbar and runs `action`. A snackbar with an action stays until it is pressed or
    // closed, or another snackbar takes its place. Pressed from the keyboard, the focus
    // goes on to `focusAfter` (the page the action works on) when given.
    void setAction(const QString& label, std::function<void()> action, QWidget* focusAfter = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ErrorSnackbar(QWidget* window, const ErrorPresentation& presentation);
    void place();
    void elideDetail();

    QWidget* m_window;
    QString m_fullDetail;
    bool m_placing = false;
    QLabel* m_title;
    QLabel* m_detail;
    QHBoxLayout* m_row;
    AppIconButton* m_close;
    QTimer* m_timer;
};

} // namespace korvane
