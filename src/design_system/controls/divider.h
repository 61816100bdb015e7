#pragma once

#include <QWidget>

namespace korvane {

// A one-pixel hairline in the theme's outline-variant colour, across the layout it sits
// in: horizontal between stacked parts, vertical between side-by-side ones.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

} // namespace korvane
