#pragma once

#include <QFrame>

namespace korvane {

// A box with the theme's thin outline and rounded corners, on a low container fill,
// around whatever layout is set on it (give the layout its padding).
class OutlinedBox : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal kDefaultRadius = 10;

    explicit OutlinedBox(QWidget* parent = nullptr);

    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius = kDefaultRadius;
};

} // namespace korvane
