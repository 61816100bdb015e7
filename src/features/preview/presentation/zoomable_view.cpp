/*
 * Displays a single picture in a graphics scene, scaled by the fitting scale times the user's
 * zoom. setImage() and setSvg() both go through place(), which swaps the scene's item and returns
 * to the fit. Wheel and keys go through setZoom(), which bounds the value; new zoom, margin or
 * view size then reaches the screen through applyTransform().
 */
#include "features/preview/presentation/zoomable_view.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// A vector image drawn by its renderer at whatever scale the view shows it, on white.
class ZoomableSvgItem : public QGraphicsItem {
public:
    // The item owns the renderer and deletes it, so any QObject parent is removed first; otherwise
    // that parent would delete it a second time.
    explicit ZoomableSvgItem(QSvgRenderer* renderer)
        : m_renderer(renderer)
    {
        m_renderer->setParent(nullptr);
    }
    ~ZoomableSvgItem() override { delete m_renderer; }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_renderer->defaultSize()); }
    // The renderer draws again under the painter's current transform, so the shapes stay sharp
    // when zoomed.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        m_renderer->render(painter, boundingRect());
    }

private:
    QSvgRenderer* m_renderer;
};

} // namespace

ZoomableView::ZoomableView(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setBackground(Qt::transparent);
}

ZoomableView::~ZoomableView() = default;

void ZoomableView::setBackground(const QColor& color)
{
    setBackgroundBrush(color);
    setStyleSheet(color.alpha() == 0 ? QStringLiteral("background: transparent;") : QString());
}

void ZoomableView::setMargin(int margin)
{
    m_margin = margin;
    applyTransform();
}

// The cast holds because place() has just stored this very pixmap item in m_item.
void ZoomableView::setImage(const QImage& image)
{
    place(new QGraphicsPixmapItem(QPixmap::fromImage(image)), image.size());
    static_cast<QGraphicsPixmapItem*>(m_item)->setTransformationMode(Qt::SmoothTransformation);
}

void ZoomableView::setSvg(QSvgRenderer* renderer)
{
    auto* item = new ZoomableSvgItem(renderer);
    place(item, item->boundingRect().size());
}

// The scene owns its items: clear() deletes the previous one, so m_item must be replaced right
// after. The zoom returns to 1 without a zoomChanged signal.
void ZoomableView::place(QGraphicsItem* item, const QSizeF& size)
{
    m_scene->clear();
    m_item = item;
    m_scene->addItem(item);
    m_contentSize = size;
    m_scene->setSceneRect(QRectF(QPointF(0, 0), size));
    m_zoom = 1;
    applyTransform();
}

// A viewport of 816 x 616 with margin 8 leaves 800 x 600; a 1600 x 900 picture gives min(0.5,
// 0.67) = 0.5. Smaller pictures are enlarged: 100 x 100 gives 6. The floor of 1 keeps the scale
// positive when the margins exceed the viewport, and an empty size returns early to avoid dividing
// by zero.
qreal ZoomableView::fitScale() const
{
    if (m_contentSize.isEmpty())
        return 1;
    const qreal width = std::max(1, viewport()->width() - 2 * m_margin);
    const qreal height = std::max(1, viewport()->height() - 2 * m_margin);
    return std::min(width / m_contentSize.width(), height / m_contentSize.height());
}

// The transform is replaced, not multiplied, so repeated calls don't accumulate. Centring applies
// only at the fit; a zoomed view keeps the position its anchor gives.
void ZoomableView::applyTransform()
{
    const qreal scale = fitScale() * m_zoom;
    setTransform(QTransform::fromScale(scale, scale));
    if (m_zoom <= 1)
        centerOn(m_scene->sceneRect().center());
}

// m_maxZoom must be at least 1 for the clamp to be valid. At the default limit of 4, another step
// asks for 5, is bounded to 4 and returns with no signal.
void ZoomableView::setZoom(qreal zoom)
{
    const qreal bounded = std::clamp(zoom, 1.0, m_maxZoom);
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    m_zoom = bounded;
    applyTransform();
    Q_EMIT zoomChanged(m_zoom);
}

// The factor is exponential in the wheel angle: a usual notch of 120 multiplies the zoom by about
// 1.2, and the opposite notch divides it by the same amount. A purely horizontal movement is left
// to scrolling.
void ZoomableView::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    setZoom(m_zoom * std::pow(1.0015, steps));
    event->accept();
}

void ZoomableView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(m_zoom * 1.25);
        return;
    case Qt::Key_Minus:
        setZoom(m_zoom / 1.25);
        return;
    case Qt::Key_0:
        resetZoom();
        return;
    default:
        break;
    }
    // Arrows are the pages' and the window's, not the scroll bars', unless zoomed in.
    if (m_zoom <= 1 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // An ignored key passes to the parent widget, so Alt+Left can still reach a ViewerPage
        // around this view.
        event->ignore();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// The zoom is relative to the fit, so it survives a resize: at zoom 2, a fit going from 0.5 to
// 0.25 takes the scale from 1 to 0.5.
void ZoomableView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    applyTransform();
}

} // namespace korvane

#include "moc_zoomable_view.cpp"
