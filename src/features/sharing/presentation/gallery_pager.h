#pragma once

#include <QHash>
#include <QPointF>
#include <QWidget>
#include <algorithm>
#include <functional>

class QVariantAnimation;

namespace korvane {

// A horizontal strip of pages showing one at a time. A mouse drag or a horizontal
// touchpad swipe moves to a neighbour once it covers a fifth of the width and springs
// back when shorter; moves between pages slide over 220 ms and stop at both ends. Each
// page is made once, when it first comes into view, and kept for the pager's life.
class GalleryPager : public QWidget {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*(int index)>;
    static constexpr int kSlideMs = 220;
    static constexpr qreal kSwipeShare = 0.2;
    // Angle units (a wheel notch is 120) a swipe without pixel deltas must cover.
    static constexpr int kSwipeAngle = 120;

    GalleryPager(int count, int start, PageMaker maker, QWidget* parent = nullptr);

    int current() const { return m_current; }
    // Where the strip stands, in pages: 1.5 shows halves of the second and third pages.
    qreal position() const { return m_position; }
    bool isSliding() const;
    QWidget* page(int index) const { return m_pages.value(index); }

    // Slides to the page, kept inside the ends; at once while the pager is hidden.
    void slideTo(int index);
    // Ends a slide on the page it was going to.
    void finishSlide();
    // Makes the pages in view that are not made yet and places them.
    void placePages();
    // Puts `page` in the place of the one made for `index`, which is deleted.
    void replacePage(int index, QWidget* page);

Q_SIGNALS:
    void currentChanged(int index);
    // The page of `index` was just made and placed.
    void pageMade(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setPosition(qreal position);
    void settleDrag();

    int m_count;
    PageMaker m_maker;
    QHash<int, QWidget*> m_pages;
    QVariantAnimation* m_slide;
    int m_current = 0;
    qreal m_position = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    qreal m_pressPosition = 0;
    int m_wheelTravel = 0;
};

} // namespace korvane
