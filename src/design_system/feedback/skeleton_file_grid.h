#pragma once

#include <QWidget>

namespace korvane {

// Placeholder cards shaped like the file browser's grid, pulsing while a folder loads.
class SkeletonFileGrid : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonFileGrid(int itemCount = 12, QWidget* parent = nullptr);

    // floor(width / 170), at least 2 and at most 8.
    static int columnsFor(int availableWidth);
    int columnCount() const { return columnsFor(width()); }
    // Card rectangles for a width, in order.
    QList<QRectF> cardRects(int availableWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_itemCount;
    qreal m_pulse = 0;
};

} // namespace korvane
