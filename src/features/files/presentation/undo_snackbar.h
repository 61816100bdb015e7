#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace korvane {

// The snackbar of an action the user may take back: its text and "Annuler", at the
// bottom of the window. No timer takes it away, so the undo stays within reach: it
// leaves when "Annuler" is pressed, when it is closed, when the next one replaces it, or
// when an error snackbar is shown on the window; one per window.
class UndoSnackbar : public QWidget {
    Q_OBJECT
public:
    // Without an undo, the snackbar shows its text and a close button only.
    static UndoSnackbar* show(QWidget* context, const QString& text, std::function<void()> undo = {});
    // The one shown on the context's window, if any.
    static UndoSnackbar* current(QWidget* context);

    QString text() const;
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UndoSnackbar(QWidget* window, const QString& text, std::function<void()> undo);
    void place();

    QWidget* m_window;
    QLabel* m_text;
};

} // namespace korvane
