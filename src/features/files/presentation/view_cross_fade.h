#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace korvane {

// The swap between the list and the grid: a picture of the view going away fades out
// above the view coming in, which fades in (250 ms; reduced motion swaps at once).
// The picture stands where the old view stood, so the layout never holds both views.
class ViewCrossFade : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 250;

    explicit ViewCrossFade(QWidget* host);

    // Call before hiding `outgoing` and showing `incoming`; both lie inside the host.
    void start(QWidget* outgoing, QWidget* incoming);
    bool isRunning() const { return m_picture != nullptr; }

private:
    void finish();

    QWidget* m_host;
    QPointer<QWidget> m_picture;
    QPointer<QWidget> m_incoming;
    QPointer<QPropertyAnimation> m_fadeOut;
    QPointer<QPropertyAnimation> m_fadeIn;
};

} // namespace korvane
