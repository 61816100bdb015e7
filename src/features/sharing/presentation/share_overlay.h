#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace korvane {

// Carries an overlay's result to the coroutine waiting for it: once, when the overlay
// finishes or goes without finishing.
class ShareOverlayRelay : public QObject {
    Q_OBJECT
public:
    void deliver(std::optional<QVariant> result);
    bool isDelivered() const { return m_delivered; }
    const std::optional<QVariant>& result() const { return m_result; }

Q_SIGNALS:
    void delivered();

private:
    std::optional<QVariant> m_result;
    bool m_delivered = false;
};

// A modal card drawn inside the window over a dimmed scrim, as the sharing screens show
// their dialogs: it covers the window and follows its size, Escape closes it with no
// result, and so does a press on the scrim unless told otherwise. The card's size comes
// from cardSize() for the window's size. It deletes itself once finished.
class ShareOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ShareOverlay(QWidget* context);

    // Covers the window, shows the card and takes the focus.
    void open();
    // Finishes with a result (once); none is a dismissal.
    void finish(std::optional<QVariant> result);
    bool isFinished() const { return m_finished; }
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }
    QWidget* card() const { return m_card; }

    // Finishes with the overlay's result, also when it goes with its window.
    static QCoro::Task<std::optional<QVariant>> resultOf(ShareOverlay* overlay);

Q_SIGNALS:
    void finished(std::optional<QVariant> result);

protected:
    virtual QSize cardSize(const QSize& window) const = 0;
    // Where the card sits: centred by default.
    virtual QRect cardGeometry(const QSize& window) const;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void placeCard();

private:
    QWidget* m_window;
    QWidget* m_card;
    QPointer<QWidget> m_previousFocus;
    bool m_finished = false;
    bool m_scrimDismisses = true;
};

} // namespace korvane
