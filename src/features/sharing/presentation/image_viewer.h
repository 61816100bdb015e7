#pragma once

#include "design_system/support/untrusted_images.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include <functional>

namespace korvane {

// A zoomable, pannable picture. It starts fitted inside its box, never zooms out below
// that, and zooms in up to four times the size that covers the box. Pictures are decoded
// only within the memory limit and whole-picture proportions of boundedPictureSource, and beside the
// window (decodeBeside): the viewer is given the picture once decoded, a null one when it
// could not be read or was refused.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    using Decoder = std::function<QImage(const QByteArray& bytes)>;

    explicit ImageViewer(QImage image, QWidget* parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }
    qreal scale() const { return m_scale; }
    qreal fitScale() const;
    qreal maxScale() const;
    void zoomBy(qreal factor, QPointF anchor);
    // Whether the picture, zoomed in, is larger than the box and can be dragged about.
    bool canPan() const;

    // The most a decoded picture may take in memory.
    static constexpr qint64 kMaxDecodedBytes = kMaxDecodedImageBytes;
    static QImage decode(const QByteArray& bytes);
    // `decoder` (decode when none) run on pictureDecodingPool, two decodings at a time
    // for the whole application, each up to the memory limit.
    static QCoro::Task<QImage> decodeBeside(QByteArray bytes, Decoder decoder = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void clampOffset();
    QImage m_image;
    qreal m_scale = 1;
    QPointF m_offset; // top-left of the picture in widget coordinates
    QPointF m_dragFrom;
    bool m_fitted = true;
    bool m_panning = false;
};

} // namespace korvane
