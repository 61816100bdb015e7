#pragma once

#include <QAbstractButton>

namespace korvane {

// The thin strip that brings the context rail back: a 1-pixel divider and a 22-pixel
// full-height strip with a double arrow pointing left.
class RailReopenHandle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 23;

    explicit RailReopenHandle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
