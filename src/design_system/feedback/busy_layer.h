#pragma once

#include <QWidget>

namespace korvane {

// The black layer at 40 % with a progress ring, laid over a list while a change it
// started is being sent. It takes every click and key meant for what lies under it, so
// no second change starts meanwhile; its owner shows it, sizes it and hides it.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit BusyLayer(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
