#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsItem;
class QSvgRenderer;

namespace korvane {

// Shows one picture (an image, or a vector image drawn by its renderer at every scale)
// fitted inside the view with a margin; the wheel and the + / - / 0 keys zoom from that
// fit up to a largest scale, dragging pans. The fit follows the view's size until the
// user zooms.
class ZoomableView : public QGraphicsView {
    Q_OBJECT
public:
    explicit ZoomableView(QWidget* parent = nullptr);
    ~ZoomableView() override;

    void setImage(const QImage& image);
    // Takes the renderer; its document must be valid.
    void setSvg(QSvgRenderer* renderer);
    void setMargin(int margin);
    // The largest zoom, as a multiple of the fitting scale.
    void setMaxZoom(qreal maxZoom) { m_maxZoom = maxZoom; }
    void setBackground(const QColor& color);

    // The zoom as a multiple of the fitting scale (1 when fitted).
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    void resetZoom() { setZoom(1); }

Q_SIGNALS:
    void zoomChanged(qreal zoom);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(QGraphicsItem* item, const QSizeF& size);
    qreal fitScale() const;
    void applyTransform();

    QGraphicsScene* m_scene;
    QGraphicsItem* m_item = nullptr;
    QSizeF m_contentSize;
    int m_margin = 8;
    qreal m_maxZoom = 4;
    qreal m_zoom = 1;
};

} // namespace korvane
