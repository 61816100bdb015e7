/*
 * Decodes picture bytes on a worker thread and shows the result with zoom and pan. The view is
 * held as a scale and the picture's top-left offset in widget coordinates; wheel, drag, double
 * click and resize change these, and paintEvent maps the untouched image through them. Each change
 * ends in clampOffset, which keeps the picture centred or covering the box. While m_fitted is set,
 * the scale follows the widget's size.
 */
#include "features/sharing/presentation/image_viewer.h"

#include "design_system/color/color_scheme.h"
#include "design_system/support/untrusted_images.h"
#include "design_system/theme/app_theme.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {

// Returns a null image when a check refuses the bytes or reading fails, which the viewer shows as
// its error text. It uses no viewer state, so it can run on a worker thread.
QImage ImageViewer::decode(const QByteArray& bytes)
{
    // The decoder picks SVG by content, whatever the file's name or type says.
    if (!mayDecodeUntrustedImage(bytes))
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file while reading, so a photo taken sideways comes
    // out upright.
    reader.setAutoTransform(true);
    // A small file may announce a huge or endless picture: refused before anything is
    // allocated, by the check the thumbnails pass, with the proportions of a whole picture.
    const QSize size = boundedPictureSource(reader, PictureUse::Whole);
    if (!size.isValid())
        return {};
    if (reader.format().startsWith("svg")) {
        // A vector picture is rendered at a bounded size.
        reader.setScaledSize(size.scaled(QSize(2048, 2048), Qt::KeepAspectRatio));
    }
    return reader.read();
}

// Takes its arguments by value, because a coroutine outlives the call and references could dangle
// once it is suspended.
QCoro::Task<QImage> ImageViewer::decodeBeside(QByteArray bytes, Decoder decoder)
{
    if (!decoder)
        decoder = &ImageViewer::decode;
    // The worker holds its own share of the bytes and its own copy of the decoder.
    QFuture<QImage> running
        = QtConcurrent::task([decoder = std::move(decoder), bytes = std::move(bytes)] { return decoder(bytes); })
              .onThreadPool(pictureDecodingPool())
              .withPriority(kOpenedPicturePriority)
              .spawn();
    QImage image = co_await running;
    co_return image;
}

ImageViewer::ImageViewer(QImage image, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
    setObjectName(QStringLiteral("image-viewer"));
    setMouseTracking(false);
    setCursor(hasPicture() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

qreal ImageViewer::fitScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    return std::min(qreal(width()) / m_image.width(), qreal(height()) / m_image.height());
}

// Example: a 2000 x 1000 picture in an 800 x 600 box fits at 0.4 and covers at 0.6, so the limit
// is 2.4. It is not below fitScale(), which std::clamp in zoomBy relies on.
qreal ImageViewer::maxScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 4;
    const qreal cover = std::max(qreal(width()) / m_image.width(), qreal(height()) / m_image.height());
    return std::max(fitScale(), cover * 4);
}

void ImageViewer::zoomBy(qreal factor, QPointF anchor)
{
    if (m_image.isNull())
        return;
    const qreal next = std::clamp(m_scale * factor, fitScale(), maxScale());
    // The picture point under the anchor is worked out with the old scale, before m_scale changes,
    // and then put back under the anchor. With scale 0.4, offset (0, 100) and anchor (400, 300) it
    // is (1000, 500); doubling the scale moves the offset to (-400, -100).
    const QPointF inPicture = (anchor - m_offset) / m_scale;
    m_scale = next;
    m_offset = anchor - inPicture * m_scale;
    // Zooming back out to the fit makes the picture follow resizes again.
    m_fitted = qFuzzyCompare(m_scale, fitScale());
    clampOffset();
    update();
}

// Each axis is treated alone: a picture narrower than the box is centred, a larger one may not
// leave a gap at either edge. For 1200 px in an 800 px box the offset stays between -400 and 0.
void ImageViewer::clampOffset()
{
    const QSizeF shown = QSizeF(m_image.size()) * m_scale;
    const auto axis = [](qreal offset, qreal content, qreal box) {
        if (content <= box)
            return (box - content) / 2;
        return std::clamp(offset, box - content, qreal(0));
    };
    m_offset = QPointF(axis(m_offset.x(), shown.width(), width()), axis(m_offset.y(), shown.height(), height()));
}

void ImageViewer::resizeEvent(QResizeEvent*)
{
    // A zoomed picture keeps its scale unless the box has grown so much that it would be smaller
    // than the fit.
    if (m_fitted || m_scale < fitScale())
        m_scale = fitScale();
    clampOffset();
}

void ImageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = AppTheme::of(this);
    painter.fillRect(rect(), theme.colors().surface);
    if (m_image.isNull()) {
        painter.setPen(theme.colors().onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Impossible d'afficher l'image."));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(m_offset, QSizeF(m_image.size()) * m_scale), m_image);
}

bool ImageViewer::canPan() const
{
    if (m_image.isNull())
        return false;
    const QSizeF shown = QSizeF(m_image.size()) * m_scale;
    // The half pixel absorbs rounding, so a fitted picture does not count as pannable.
    return shown.width() > width() + 0.5 || shown.height() > height() + 0.5;
}

void ImageViewer::wheelEvent(QWheelEvent* event)
{
    // A sideways swipe belongs to whatever holds the viewer (the gallery pages with it).
    const QPoint sideways = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (std::abs(sideways.x()) > std::abs(sideways.y())) {
        event->ignore();
        return;
    }
    // One notch of 120 units zooms by 1.2. The power makes partial steps add up: two of 60 units
    // equal one notch.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

void ImageViewer::mousePressEvent(QMouseEvent* event)
{
    // A picture that fits has nothing to pan: the drag goes to the holder (the gallery's pager).
    m_panning = canPan();
    if (!m_panning) {
        event->ignore();
        return;
    }
    m_dragFrom = event->position();
}

void ImageViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning) {
        event->ignore();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    // Moving the start along with each event means travel lost to clamping is forgotten, so the
    // picture turns back as soon as the pointer does.
    m_dragFrom = event->position();
    clampOffset();
    update();
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_fitted) {
        zoomBy(2, event->position());
        return;
    }
    m_scale = fitScale();
    m_fitted = true;
    clampOffset();
    update();
}

} // namespace korvane

#include "moc_image_viewer.cpp"
