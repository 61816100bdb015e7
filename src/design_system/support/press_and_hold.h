#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

namespace korvane {

// A left press held in place for the platform's press-and-hold time: `held` is emitted
// once. Moving past the drag distance or releasing first cancels it. A view that tracks
// its own presses drives it with start/move/stop; `attach` follows a widget's presses,
// those its children pass on included, and keeps the release that ends a hold from the
// widget, so that a hold never also counts as a click.
class PressAndHold : public QObject {
    Q_OBJECT
public:
    explicit PressAndHold(QObject* parent = nullptr);

    static PressAndHold* attach(QWidget* widget);

    void start(const QPoint& at);
    void move(const QPoint& at);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void held();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
    QPoint m_origin;
    bool m_attached = false;
    bool m_keepRelease = false;
};

} // namespace korvane
