#include "features/auth/presentation/brand_backdrop.h"

#include "design_system/theme/app_theme.h"
#include "features/auth/presentation/brand_assets.h"

#include <QLinearGradient>
#include <QPainter>

namespace korvane {

BrandBackdrop::BrandBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BrandBackdrop::setSurfaceOnly(bool surfaceOnly)
{
    m_surfaceOnly = surfaceOnly;
    update();
}

void BrandBackdrop::setStoredOverlay(const QImage& pixels, const QPoint& at)
{
    m_overlay = pixels;
    m_overlayAt = at;
    update();
}

void BrandBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (m_surfaceOnly) {
        painter.fillRect(area, AppTheme::of(this).colors().surface);
        return;
    }
    // At the size the window opens with, the pane is painted already: scaling the picture
    // smoothly (on Qt's worker threads, waited for) and shading it took about a tenth of
    // the sign-in page's first frame. The stored pixels are this very painting.
    const QImage painted = brand::paintedBackdrop();
    if (!painted.isNull() && painted.size() == area.size()) {
        painter.drawImage(area.topLeft(), painted);
        if (!m_overlay.isNull())
            painter.drawImage(m_overlayAt, m_overlay);
        return;
    }
    const QImage picture = brand::backgroundImage();
    if (picture.isNull()) {
        // Without the picture file: a deep blue wash in its place, shaded.
        QLinearGradient wash(area.topLeft(), area.bottomRight());
        wash.setColorAt(0, QColor(0x0C, 0x60, 0xF7));
        wash.setColorAt(1, QColor(0x06, 0x1A, 0x4A));
        painter.fillRect(area, wash);
    }
    brand::paintBackdrop(painter, area, picture);
}

namespace brand {

void paintBackdrop(QPainter& painter, const QRect& area, const QImage& picture)
{
    if (!picture.isNull()) {
        // Cover the area, cropping the picture's overflow around its centre.
        const QSize scaled = picture.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        // The centre of an even-sized area rounds up and left, so the picture misses its
        // last row or column: black there, not whatever the window held, under the shade.
        if (!target.contains(area))
            painter.fillRect(area, Qt::black);
        // The picture is kept at half its size (brand::background).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.55)));
    shade.setColorAt(1, QColor(0, 0, 0, int(255 * 0.78)));
    painter.fillRect(area, shade);
}

} // namespace brand

} // namespace korvane

#include "moc_brand_backdrop.cpp"
