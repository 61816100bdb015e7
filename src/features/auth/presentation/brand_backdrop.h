#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_surfaceOnly = false;
};

namespace brand {
// The picture covering `area` (cropped around its centre, smoothed) under the shade, as
// the backdrop paints it at any size; scripts/brand-pixels/brand_pixels.cpp paints the
// same for the stored backdrop, and a test holds the two together.
void paintBackdrop(QPainter& painter, const QRect& area, const QImage& picture);
} // namespace brand

} // namespace korvane
