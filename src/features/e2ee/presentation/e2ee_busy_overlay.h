#pragma once

#include <QWidget>

namespace korvane {

// Covers the keys list while a key is created or revoked: black at 40 % opacity with a
// centred spinner. It takes the presses meant for what lies under it.
class E2eeBusyOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlpha = 0x66;

    explicit E2eeBusyOverlay(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
