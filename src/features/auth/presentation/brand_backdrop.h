#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

class QImage;
class QPainter;
class QRect;

namespace korvane {

// The sign-in screen's background: the brand picture under a dark vertical gradient,
// or the theme's surface colour. It paints every pixel, so what lies on it never
// shows stale content.
class BrandBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit BrandBackdrop(QWidget* parent = nullptr);

    void setSurfaceOnly(bool surfaceOnly);
    bool isSurfaceOnly() const { return m_surfaceOnly; }
    // Pixels painted at `at` over the stored backdrop (what lies on it, as painted with it
    // at that size); only while the backdrop is the stored one. A null image paints none.
    void setStoredOverlay(const QImage& pixels, const QPoint& at);
    bool hasStoredOverlay() const { return !m_overlay.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_surfaceOnly = false;
    QImage m_overlay;
    QPoint m_overlayAt;
};

namespace brand {
// The picture covering `area` (cropped around its centre, smoothed) under the shade, as
// the backdrop paints it at any size; scripts/brand-pixels/brand_pixels.cpp paints the
// same for the stored backdrop, and a test holds the two together.
void paintBackdrop(QPainter& painter, const QRect& area, const QImage& picture);
} // namespace brand

} // namespace korvane
